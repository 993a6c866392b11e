#include "mensagens/janela/janela_mensagens_protocolo.hpp"

#include <glib.h>

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "app/desktop/janela_canal.hpp"
#include "base/linha_de_comando.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace protocolo_janela_detalhe {

[[noreturn]] void recusar() { throw ErroDeFormato("janela_mensagens_argumentos"); }
[[noreturn]] void recusarAparencia() { throw ErroDeFormato("aparencia_janela_invalida"); }

bool digito(char c) { return c >= '0' && c <= '9'; }
bool hexMinusculo(char c) { return digito(c) || (c >= 'a' && c <= 'f'); }
bool espaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

int portaDe(const std::string& v) {
  if (v.empty() || v.size() > 5 || v[0] == '0') recusar();
  int n = 0;
  for (char c : v) {
    if (!digito(c)) recusar();
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<std::string>& chaveGuardada() {
  static std::optional<std::string> c;
  return c;
}

} // namespace protocolo_janela_detalhe

using namespace protocolo_janela_detalhe;

ConfiguracaoJanelaMensagens ConfiguracaoJanelaMensagens::criar(int porta, std::string token) {
  if (porta < 1 || porta > 65535 || token.size() != 64) recusar();
  for (char c : token) {
    if (!hexMinusculo(c)) recusar();
  }
  return ConfiguracaoJanelaMensagens{porta, std::move(token)};
}

std::vector<std::string> ConfiguracaoJanelaMensagens::argumentos() const {
  return {"--zerezi-mensagens-window=1", "--zerezi-mensagens-port=" + std::to_string(porta)};
}

std::string ConfiguracaoJanelaMensagens::texto() const {
  return "ConfiguracaoJanelaMensagens(porta: " + std::to_string(porta) + ")";
}

std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args,
                                                                             const std::optional<std::string>& chave) {
  if (!base::mencionaJanelaDeMensagens(args)) return std::nullopt;
  static const std::string prefixo = "--zerezi-mensagens-";
  std::map<std::string, std::string> valores;
  for (const auto& a : args) {
    if (a.compare(0, prefixo.size(), prefixo) != 0) recusar();
    auto igual = a.find('=', prefixo.size());
    if (igual == std::string::npos) recusar();
    std::string nome = a.substr(prefixo.size(), igual - prefixo.size());
    std::string valor = a.substr(igual + 1);
    // A key on the command line is refused: it would be readable by anyone.
    if (nome != "window" && nome != "port") recusar();
    if (valor.empty()) recusar();
    for (char c : valor) {
      if (c == '=' || espaco(c)) recusar();
    }
    if (!valores.emplace(nome, valor).second) recusar();
  }
  if (args.size() != 2 || valores.size() != 2) recusar();
  if (valores["window"] != "1") recusar();
  if (!chave) recusar();
  return ConfiguracaoJanelaMensagens::criar(portaDe(valores["port"]), *chave);
}

std::optional<ConfiguracaoJanelaMensagens> analisarArgumentosJanelaMensagens(const std::vector<std::string>& args) {
  if (!base::mencionaJanelaDeMensagens(args)) return std::nullopt;
  const std::string_view opcao = kOpcaoDoCanalDaChave;
  std::vector<std::string> resto;
  std::optional<int> fd;
  int vezes = 0;
  for (const auto& a : args) {
    if (a.compare(0, opcao.size(), opcao) != 0) {
      resto.push_back(a);
      continue;
    }
    ++vezes;
    fd = janela_canal::descritorDe(std::string_view(a).substr(opcao.size()));
  }
  if (vezes != 1 || !fd) recusar();
  static bool lida = false;
  if (!lida) {
    lida = true;
    chaveGuardada() = janela_canal::lerEFechar(*fd);
  }
  return analisarArgumentosJanelaMensagens(resto, chaveGuardada());
}

nlohmann::json AparenciaJanelaConversa::paraJson() const {
  const char* nomeDoTema = tema == ModoDoTema::light ? "light" : tema == ModoDoTema::dark ? "dark" : "system";
  return nlohmann::json{{"tema", nomeDoTema}, {"escalaFonte", escalaFonte}, {"idioma", idioma}, {"pidPai", pidPai}};
}

AparenciaJanelaConversa AparenciaJanelaConversa::deJson(const nlohmann::json& v) {
  if (!v.is_object()) throw ErroDeFormato("objeto_janela_invalido");
  AparenciaJanelaConversa a;
  auto tema = v.find("tema");
  if (tema == v.end() || !tema->is_string()) recusarAparencia();
  const auto& t = tema->get_ref<const std::string&>();
  if (t == "system") a.tema = ModoDoTema::system;
  else if (t == "light") a.tema = ModoDoTema::light;
  else if (t == "dark") a.tema = ModoDoTema::dark;
  else recusarAparencia();

  auto escala = v.find("escalaFonte");
  if (escala == v.end() || !escala->is_number()) recusarAparencia();
  a.escalaFonte = escala->get<double>();
  if (!std::isfinite(a.escalaFonte) || a.escalaFonte < 0.5 || a.escalaFonte > 3.0) recusarAparencia();

  auto idioma = v.find("idioma");
  if (idioma == v.end() || !idioma->is_string()) recusarAparencia();
  a.idioma = idioma->get<std::string>();
  if (a.idioma != "pt" && a.idioma != "en" && a.idioma != "es" && a.idioma != "ja") recusarAparencia();

  auto pid = v.find("pidPai");
  if (pid == v.end() || !pid->is_number_integer()) recusarAparencia();
  if (pid->is_number_unsigned() ? pid->get<std::uint64_t>() > std::uint64_t(INT64_MAX) : false) recusarAparencia();
  a.pidPai = pid->get<std::int64_t>();
  if (a.pidPai <= 0) recusarAparencia();
  return a;
}

} // namespace zerezi
