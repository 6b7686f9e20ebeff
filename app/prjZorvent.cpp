#include "app/ProgramBlock.h"
#include "app/ZorventApplication.h"
#include "texts/UDevExpressToChinese.h"

int main(int argc, char **argv)
{
    // The Chinese texts are in place before the first window opens.
    UDevExpressToChinese();
    ZorventApplication app(argc, argv);
    InstallQtChineseTranslations(app);
    return RunProgramBlock(app);
}
