#include "ui/receipts/PrintingScreens.h"

#include "ui/common/ScreenNames.h"
#include "ui/common/ScreenRegistry.h"
#include "ui/receipts/ReceiptPrinting.h"
#include "ui/receipts/TfrmPrintSetting.h"
#include "ui/receipts/TfrmTemplate.h"

#include <QPointer>
#include <optional>

namespace {

/// The template window lists the templates there were at program start; the window itself is
/// built when it is first opened, and every later request shows it again.
struct TemplateScreen
{
    QPointer<TfrmTemplate> window;
    std::optional<QStringList> listedAtStart;
};

TemplateScreen& templateScreen()
{
    static TemplateScreen screen;
    return screen;
}

QWidget* templateWindow()
{
    TemplateScreen& screen = templateScreen();
    if (screen.window.isNull())
        screen.window = screen.listedAtStart ? new TfrmTemplate(*screen.listedAtStart) : new TfrmTemplate;
    return screen.window;
}

} // namespace

void RegisterPrintingScreens()
{
    ScreenRegistry::add(ScreenNames::kPrintSetting, [] { return new TfrmPrintSetting; });
    ScreenRegistry::add(ScreenNames::kTemplate, templateWindow,
                        [] { templateScreen().listedAtStart = TemplateNames(); });
}
