#include "ui/receipts/PrintingScreens.h"

#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/TfrmPrintSetting.h"
#include "ui/receipts/TfrmTemplate.h"

#include <QPointer>

namespace {

/// The template window is created once, at program start, and every later request shows it again.
QWidget* templateWindow()
{
    static QPointer<TfrmTemplate> window;
    if (window.isNull())
        window = new TfrmTemplate;
    return window;
}

} // namespace

void RegisterPrintingScreens()
{
    ScreenRegistry::add(ScreenNames::kPrintSetting, [] { return new TfrmPrintSetting; });
    ScreenRegistry::add(ScreenNames::kTemplate, templateWindow);
}
