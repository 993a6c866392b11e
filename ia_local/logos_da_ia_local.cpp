#include "ia_local/logos_da_ia_local.hpp"

namespace zerezi {

struct LogosDaIaLocal::Pendente {};

LogosDaIaLocal& LogosDaIaLocal::instance() {
  static LogosDaIaLocal l;
  return l;
}
LogosDaIaLocal::LogosDaIaLocal() = default;

base::Tarefa<std::optional<LogosDaIaLocal::Bytes>> LogosDaIaLocal::carregar(std::string) { co_return std::nullopt; }
const LogosDaIaLocal::Bytes* LogosDaIaLocal::emMemoria(const std::string&) const { return nullptr; }
bool LogosDaIaLocal::tentouSemSucesso(const std::string&) const { return false; }
void LogosDaIaLocal::esquecer() {
  memoria_.clear();
  pendentes_.clear();
}
bool LogosDaIaLocal::pareceImagem(const Bytes&) { return false; }

} // namespace zerezi
