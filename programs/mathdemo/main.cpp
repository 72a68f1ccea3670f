// mathdemo: a fixed scene with hidden lines removed by the math engine, turned with the mouse.
#include "MainForm.h"
#include "ProgramRun.h"

int main() {
  PrepareProgram();
  TForm1 form;
  return RunProgram(form);
}
