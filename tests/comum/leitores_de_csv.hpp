#pragma once
// CSV files read back by programs that are not ours: Python's csv module, and
// LibreOffice opening the file as a spreadsheet (converted to xlsx, read with
// openpyxl), so a test sees what a person's tools make of an export.
#include <string>
#include <vector>

namespace teste {

struct CsvLido {
  std::vector<std::vector<std::string>> linhas;
  bool comBom = false;       // began with EF BB BF
  bool finsCertos = false;   // every row, the last too, ends with the expected line ending and no other CR/LF stands bare
  std::string erro;          // not empty when the file could not be read
};

// `fimDeLinha` is "\n" or "\r\n".
CsvLido lerCsvComPython(const std::string& caminho, char separador, const std::string& fimDeLinha);

struct CelulaDaPlanilha {
  std::string valor; // the cell's value as text ("" for an empty cell)
  bool formula = false;
  bool numero = false;
};

struct PlanilhaLida {
  std::vector<std::vector<CelulaDaPlanilha>> linhas;
  std::string erro;
};

// LibreOffice imports the UTF-8 CSV with `separador` and a private profile
// (parallel tests never share one); gives up after `segundos`.
PlanilhaLida lerCsvComLibreOffice(const std::string& caminho, char separador, int segundos = 180);

} // namespace teste
