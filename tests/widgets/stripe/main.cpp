#include <QLocale>
#include <cstdlib>
#include <ctime>

#include "../../support/ModelTestStart.h"
#include "../../support/TestMain.h"

// Periods, pruning and day keys are local-calendar arithmetic: the tests run in a zone with
// daylight saving time and a locale whose weeks start on Sunday, whatever the machine says. The
// views measure and paint text: they need the application object.
int main(int argc, char** argv) {
    using namespace wharfside::testing;
    setenv("TZ", "America/New_York", 1);
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return runTests(argc, argv, {TestStart::Application::widgets, prepareModel, {}});
}
