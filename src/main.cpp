// Starts the application and shows the one window.
#include "Prompts.h"
#include "frmDataBase.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    lumidex::QtPrompts prompts;
    lumidex::frmDataBase window(prompts);
    window.show();
    return QApplication::exec();
}
