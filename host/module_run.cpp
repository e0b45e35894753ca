#include "host/module_run.h"

#include <cstring>
#include <memory>

#include "host/error.h"
#include "host/mesh_record.h"
#include "host/progress.h"
#include "host/setup_block.h"
#include "mesh/shared_heap.h"

namespace orvu {
namespace {

using namespace lintavor;

// Owners that hand each host-made block back the way it has to go.
struct RecordRelease {
  void operator()(TTriStrips* r) const { ReleaseTriStrips(r); }
};
struct SharedBlockRelease {
  void operator()(void* p) const { SharedRelease(p); }
};
// Carries the function pointer because it is known only once a module is loaded. unique_ptr skips
// its deleter for null, so a null block is not passed to it.
struct BlockRelease {
  FreeSetupDataFn free_setup_data;
  void operator()(TSetupBlock* b) const { free_setup_data(b); }
};

template <class T>
using SharedPtr = std::unique_ptr<T, SharedBlockRelease>;

template <class T>
SharedPtr<T> NewShared() {
  SharedPtr<T> p(static_cast<T*>(SharedAlloc(sizeof(T))));
  // Fields that the caller does not set stay zero instead of holding whatever was in the memory.
  std::memset(static_cast<void*>(p.get()), 0, sizeof(T));
  return p;
}

// The output list and its item: the module never releases them, so the host does.
void ReleaseOutputList(TDataList* list) {
  if (list == nullptr) return;
  SharedRelease(list->Items.get());
  SharedRelease(list);
}

bool OutputHoldsRecord(const TDataList* list, const TTriStrips* record) {
  if (list == nullptr || list->Count < 1 || list->Items.get() == nullptr) return false;
  return list->Items.get()[0].Data.get() == record;
}

// The output item's mesh record; throws Error when there is none.
const TTriStrips& OutputRecord(const TDataList* list) {
  if (list == nullptr) throw Error("the module reported a failure: it returned no output list");
  if (list->Count < 1 || list->Items.get() == nullptr)
    throw Error("the module's output list holds no item");
  const TDataItem& item = list->Items.get()[0];
  if (item.DataType != kTriStripsDataType) {
    throw Error("the module's output is of data type " + std::to_string(item.DataType.get()) +
                ", not 23");
  }
  if (item.Data.get() == nullptr) throw Error("the module's output item holds no mesh");
  return *static_cast<const TTriStrips*>(item.Data.get());
}

// MAIN_MODULE_FUNC on a list of one item pointing to record; gives the output list. The
// list, its item and the setup block go before this returns.
TDataList* CallMain(const LoadedModule& module, const std::optional<SetupRecord>& settings,
                    TTriStrips* record) {
  SharedPtr<TDataItem> item = NewShared<TDataItem>();
  item->DataType = kTriStripsDataType;
  item->Data = record;
  SharedPtr<TDataList> list = NewShared<TDataList>();
  list->Count = 1;
  list->Items = item.get();
  std::unique_ptr<TSetupBlock, BlockRelease> block(MakeSetupBlock(settings),
                                                   BlockRelease{module.free_setup_data});
  const ElapsedLine line("running " + module.name);
  return module.main(block.get(), list.get(), nullptr);
}

// The module holds its output mesh until FREE_DATA, also after a failed run.
struct ReleaseAfterRun {
  const LoadedModule& module;
  TDataList* output;
  ~ReleaseAfterRun() {
    module.free_data(nullptr);
    module.free_state(nullptr);
    ReleaseOutputList(output);
  }
};

using RecordPtr = std::unique_ptr<TTriStrips, RecordRelease>;

}  // namespace

Mesh RunModule(const LoadedModule& module, const std::optional<SetupRecord>& settings,
               const Mesh& input) {
  RecordPtr record(ToSharedRecord(input));
  const ReleaseAfterRun release{module, CallMain(module, settings, record.get())};
  // The module ran on its own copy, so the input record can go before the output is copied
  // back, which lowers the peak by a whole mesh; unless the output is that very record.
  if (!OutputHoldsRecord(release.output, record.get())) record.reset();
  return FromSharedRecord(OutputRecord(release.output));
}

MovedRun RunModuleOnMoved(const LoadedModule& module, const std::optional<SetupRecord>& settings,
                          Mesh& input) {
  RecordPtr record(MoveToSharedRecord(input));
  const ReleaseAfterRun release{module, CallMain(module, settings, record.get())};
  MovedRun run;
  const TTriStrips& output = OutputRecord(release.output);
  run.stands_for_input = &output != record.get() && SameVerticesAndTriangles(output, *record);
  if (!run.stands_for_input) {
    input = CopyOfSharedRecord(*record);
  } else {
    record.reset();
  }
  run.output = FromSharedRecord(output);
  return run;
}

std::optional<SetupRecord> RunSetupDialog(const LoadedModule& module,
                                          const std::optional<SetupRecord>& kept) {
  std::unique_ptr<TSetupBlock, BlockRelease> old_block(MakeSetupBlock(kept),
                                                       BlockRelease{module.free_setup_data});
  std::unique_ptr<TSetupBlock, BlockRelease> new_block(module.setup(old_block.get()),
                                                       BlockRelease{module.free_setup_data});
  if (!new_block) return std::nullopt;
  return RecordOf(*new_block);
}

}  // namespace orvu
