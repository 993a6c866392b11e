#include "ui/analytics/formatos/arquivo_csv.hpp"

namespace zerezi::arquivo_csv {

std::string celula(std::string_view valor, bool) { return std::string(valor); }
bool diaValido(std::string_view dia) { return dia.size() == 10; }
bool palavraSimples(std::string_view plano) { return !plano.empty(); }

} // namespace zerezi::arquivo_csv
