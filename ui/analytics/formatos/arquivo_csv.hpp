#pragma once
// CSV cells a spreadsheet opens as text, and the checks of what an export
// file is named after. The file itself waits in ArquivoParaSalvar
// (ui/arquivos_da_midia/arquivo_para_salvar) for the save dialog.
#include <string>
#include <string_view>

namespace zerezi::arquivo_csv {

// One cell: quoted (quotes doubled) when it holds a quote, the separator, a
// comma, a semicolon, LF or CR; a text that a spreadsheet would take for a
// formula (leading "=", "+", "-", "@", tab or CR) gets a leading "'" inside
// quotes. Numbers written by the caller pass `numerica` and stay bare.
std::string celula(std::string_view valor, bool numerica = false);

// Whether `dia` is YYYY-MM-DD and `plano` a plain word (letters, digits, "_",
// "-"), so a file name built from them stays one harmless name.
bool diaValido(std::string_view dia);
bool palavraSimples(std::string_view plano);

} // namespace zerezi::arquivo_csv
