#include "base/linha_de_comando.hpp"

#include <algorithm>

namespace base {
namespace {

constexpr std::string_view kMascote = "--zerezi-mascote=";

bool espaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string aparar(std::string_view s) {
  while (!s.empty() && espaco(s.front())) s.remove_prefix(1);
  while (!s.empty() && espaco(s.back())) s.remove_suffix(1);
  return std::string(s);
}

} // namespace

std::optional<std::string> caminhoDoMascote(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a.compare(0, kMascote.size(), kMascote) != 0) continue;
    // Only the first such argument counts, even when its value is blank.
    std::string valor = aparar(std::string_view(a).substr(kMascote.size()));
    if (valor.empty()) return std::nullopt;
    return valor;
  }
  return std::nullopt;
}

bool mencionaJanelaDeMensagens(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) {
    std::string baixo(a);
    std::transform(baixo.begin(), baixo.end(), baixo.begin(),
                   [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c); });
    return baixo.find("--zerezi-mensagens") != std::string::npos;
  });
}

bool emSegundoPlano(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--segundo-plano") != args.end();
}

} // namespace base
