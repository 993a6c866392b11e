#include "mensagens/janela/janela_mensagens_protocolo.hpp"

#include <map>

#include "base/linha_de_comando.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

[[noreturn]] void recusar() { throw ErroDeFormato("janela_mensagens_argumentos"); }

bool digito(char c) { return c >= '0' && c <= '9'; }
bool hexMinusculo(char c) { return digito(c) || (c >= 'a' && c <= 'f'); }

int portaDe(const std::string& v) {
  if (v.empty() || v.size() > 5 || v[0] == '0') recusar();
  int n = 0;
  for (char c : v) {
    if (!digito(c)) recusar();
    n = n * 10 + (c - '0');
  }
  if (n > 65535) recusar();
  return n;
}

} // namespace

std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args) {
  if (!base::mencionaJanelaDeMensagens(args)) return std::nullopt;
  static const std::string prefixo = "--zerezi-mensagens-";
  std::map<std::string, std::string> valores;
  for (const auto& a : args) {
    if (a.compare(0, prefixo.size(), prefixo) != 0) recusar();
    auto igual = a.find('=', prefixo.size());
    if (igual == std::string::npos) recusar();
    std::string chave = a.substr(prefixo.size(), igual - prefixo.size());
    std::string valor = a.substr(igual + 1);
    if (chave != "window" && chave != "port" && chave != "token") recusar();
    if (valor.empty()) recusar();
    for (char c : valor) {
      if (c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') recusar();
    }
    if (!valores.emplace(chave, valor).second) recusar();
  }
  if (args.size() != 3 || valores.size() != 3) recusar();
  if (valores["window"] != "1") recusar();
  const std::string& token = valores["token"];
  if (token.size() != 64) recusar();
  for (char c : token) {
    if (!hexMinusculo(c)) recusar();
  }
  return ConfiguracaoJanelaMensagens{portaDe(valores["port"]), token};
}

} // namespace zerezi
