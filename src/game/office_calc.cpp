#include "game/office_calc.h"

namespace tlx {

namespace {
TOOCalcFactory &Factory()
{
    static TOOCalcFactory factory;
    return factory;
}
} // namespace

void SetOOCalcFactory(TOOCalcFactory AFactory) { Factory() = std::move(AFactory); }

std::unique_ptr<IOOCalc> NewOOCalc() { return Factory() ? Factory()() : nullptr; }

bool IsOpenOfficeInstalled() { return bool(Factory()); }

bool IsExcelInstalled() { return true; }

} // namespace tlx
