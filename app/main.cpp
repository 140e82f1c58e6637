// Program entry. For now it starts, reads its command line and exits cleanly;
// the windows and the unattended conversion are attached as they land.
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Varnello");
    QCoreApplication::setApplicationVersion("1.3");

    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    out << "Varnello 1.3  [64-bit]\n";
    for (const QString& arg : args)
        out << "argument: " << arg << "\n";
    return 0;
}
