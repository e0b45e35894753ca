#include "module/setup.h"

#include "mesh/shared_heap.h"
#include "module/settings.h"
#include "ui/Lintavor_SetupDlg.h"

namespace lintavor {
namespace {

constexpr int kModalOk = 1;

void Preset(TSetDlg& dialog, const TSetupBlock* given) {
  const TSetupParams* params = given != nullptr ? given->Data.get() : nullptr;
  if (params == nullptr) return;
  dialog.cbForce.Checked = params->Force != 0;
  dialog.rgMethod.SetItemIndex(params->Method);
}

// The dialog can be confirmed with no item selected only after a negative preset; the
// engine knows no such method, so the block gets the default instead.
TSetupBlock* NewBlockFrom(const TSetDlg& dialog) {
  auto* params = static_cast<TSetupParams*>(SharedAlloc(sizeof(TSetupParams)));
  params->Force = dialog.cbForce.Checked ? 1 : 0;
  const std::int32_t selected = dialog.rgMethod.ItemIndex();
  params->Method = selected < 0 ? kDefaultMethod : selected;
  try {
    auto* block = static_cast<TSetupBlock*>(SharedAlloc(sizeof(TSetupBlock)));
    block->Size = static_cast<std::int32_t>(sizeof(TSetupParams));
    block->Data = params;
    return block;
  } catch (...) {
    SharedRelease(params);
    throw;
  }
}

}  // namespace

TSetupBlock* RunSetupDialog(const TSetupBlock* given) {
  TSetDlg dialog;
  Preset(dialog, given);
  if (dialog.ShowModal() != kModalOk) return nullptr;
  return NewBlockFrom(dialog);
}

void ReleaseSetupBlock(TSetupBlock* block) noexcept {
  if (block == nullptr) return;
  SharedRelease(block->Data.get());
  SharedRelease(block);
}

}  // namespace lintavor
