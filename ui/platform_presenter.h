// The platform's own presenter, defined by the backend that the build picks for the platform.
#pragma once

#include "ui/presenter.h"

namespace lintavor {

TPresenter& PlatformPresenter();

}  // namespace lintavor
