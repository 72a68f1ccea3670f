// compdemo: the scene held as text by the buffer component, turned about chosen axes.
#include "MainForm.h"
#include "ProgramRun.h"

int main() {
  PrepareProgram();
  TForm1 form;
  return RunProgram(form);
}
