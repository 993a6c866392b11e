#include "core/resumo_continuidade/resumo_continuidade.hpp"

namespace zerezi {

std::string ResumoContinuidade::instrucao(const std::string&) { return {}; }
std::string ResumoContinuidade::transcricao(const std::vector<Message>&, const std::string&) { return {}; }
std::optional<std::string> ResumoContinuidade::formatar(const std::string&, const std::string&) { return std::nullopt; }
std::string ResumoContinuidade::seguro(const std::string& texto, long) { return texto; }

} // namespace zerezi
