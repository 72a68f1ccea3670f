// viewdemo: contour files shown with either of the library's engines. An optional file name on the
// command line is loaded at start instead of asking with the open dialog.
#include "MainForm.h"
#include "ProgramRun.h"

int main(int argc, char **argv) {
  PrepareProgram();
  TForm1 form;
  if (argc > 1) form.StartFile = argv[1];
  return RunProgram(form);
}
