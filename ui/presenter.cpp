#include "ui/presenter.h"

#include "ui/platform_presenter.h"

namespace lintavor {
namespace {

// Set only by tests; the host's thread is the only one that shows forms.
TPresenter* installed = nullptr;

}  // namespace

TPresenter& CurrentPresenter() { return installed != nullptr ? *installed : PlatformPresenter(); }

TPresenter* SetPresenter(TPresenter* presenter) {
  TPresenter* previous = installed;
  installed = presenter;
  return previous;
}

}  // namespace lintavor
