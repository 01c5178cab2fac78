// Prepares the Data/ folder beside the program: prepare-data <program folder> <shipped Data folder>
#include "core/common/AppError.h"
#include "core/storage/DataFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: receipts-prepare-data <program folder> <shipped Data folder>\n");
        return 2;
    }
    try {
        DataFolder::prepare(args.at(1), args.at(2));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
