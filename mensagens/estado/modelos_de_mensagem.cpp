#include "mensagens/estado/modelos_de_mensagem.hpp"

#include <glib.h>

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "mensagens/estado/leitura_registros.hpp"

namespace zerezi {

namespace modelos_de_mensagem_detalhe {

namespace lr = leitura_registros;

const nlohmann::json& vazio() {
  static const nlohmann::json j = nlohmann::json::object();
  return j;
}

std::string maiusculas(const std::string& s) {
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  gchar* m = g_utf8_strup(valido, -1);
  std::string r = m;
  g_free(m);
  g_free(valido);
  return r;
}

bool branco(gunichar c) { return g_unichar_isspace(c) || c == 0xFEFF; }

// Trims Unicode white space at both ends.
std::string aparado(std::string_view s) {
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  const char* ini = valido;
  while (*ini && branco(g_utf8_get_char(ini))) ini = g_utf8_next_char(ini);
  const char* fim = ini;
  for (const char* p = ini; *p; p = g_utf8_next_char(p))
    if (!branco(g_utf8_get_char(p))) fim = g_utf8_next_char(p);
  std::string r(ini, fim);
  g_free(valido);
  return r;
}

// Length in UTF-16 units, as the review counts it.
std::size_t unidades(const std::string& s) {
  std::size_t n = 0;
  gchar* valido = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  for (const char* p = valido; *p; p = g_utf8_next_char(p)) n += g_utf8_get_char(p) > 0xFFFF ? 2 : 1;
  g_free(valido);
  return n;
}

constexpr const char* kComAcento[] = {"á", "à", "â", "ã", "ä", "é", "è", "ê", "ë", "í", "ì", "î", "ï",
                                      "ó", "ò", "ô", "õ", "ö", "ú", "ù", "û", "ü", "ç", "ñ"};
constexpr char kSemAcento[] = "aaaaaeeeeiiiiooooouuuucn";

gunichar semAcento(gunichar c) {
  for (std::size_t i = 0; i < std::size(kComAcento); ++i)
    if (g_utf8_get_char(kComAcento[i]) == c) return static_cast<gunichar>(kSemAcento[i]);
  return c;
}

} // namespace modelos_de_mensagem_detalhe

namespace mmd = modelos_de_mensagem_detalhe;

ModeloDeMensagem::ModeloDeMensagem() = default;
ModeloDeMensagem::ModeloDeMensagem(const nlohmann::json& objeto)
    : dados_(std::make_shared<const nlohmann::json>(objeto)) {}

const nlohmann::json& ModeloDeMensagem::json() const { return dados_ ? *dados_ : mmd::vazio(); }

std::string ModeloDeMensagem::nome() const { return mmd::lr::texto(json(), "nome"); }
std::string ModeloDeMensagem::idioma() const { return mmd::lr::texto(json(), "idioma"); }
std::string ModeloDeMensagem::categoria() const { return mmd::maiusculas(mmd::lr::texto(json(), "categoria")); }
std::string ModeloDeMensagem::cabecalho() const { return mmd::lr::texto(json(), "cabecalho"); }
std::string ModeloDeMensagem::texto() const { return mmd::lr::texto(json(), "texto"); }
std::string ModeloDeMensagem::rodape() const { return mmd::lr::texto(json(), "rodape"); }
std::string ModeloDeMensagem::estado() const {
  return mmd::maiusculas(mmd::lr::texto(json(), "estado", "PENDING"));
}
bool ModeloDeMensagem::aprovado() const { return estado() == "APPROVED"; }
std::string ModeloDeMensagem::motivo() const { return mmd::lr::texto(json(), "motivo"); }

std::vector<int> variaveisDoModelo(std::string_view texto) {
  static const base::Regex kVariavel("\\{\\{\\s*(\\d+)\\s*\\}\\}");
  std::vector<int> r;
  for (const auto& m : kVariavel.todas(texto)) {
    std::string digitos = m.grupo(1)->texto;
    digitos.erase(0, std::min(digitos.find_first_not_of('0'), digitos.size() - 1));
    const int n = digitos.size() > 9 ? INT_MAX : std::stoi(digitos);
    if (std::find(r.begin(), r.end(), n) == r.end()) r.push_back(n);
  }
  std::sort(r.begin(), r.end());
  return r;
}

std::optional<std::string> problemaDoModelo(const ArgumentosDoModelo& m) {
  static const base::Regex kNome("^[a-z][a-z0-9_]{0,511}$");
  if (!kNome.testar(m.nome))
    return "O nome do modelo usa só letras minúsculas, números e _ (ex.: lembrete_pedido).";
  const std::string corpo = mmd::aparado(m.texto);
  const std::size_t tamanho = mmd::unidades(corpo);
  if (tamanho < 1 || tamanho > 1024) return "Escreva o texto do modelo (até 1024 caracteres).";
  const auto vars = variaveisDoModelo(corpo);
  if (!vars.empty()) {
    for (std::size_t i = 0; i < vars.size(); ++i)
      if (vars[i] != static_cast<int>(i + 1)) return "As variáveis precisam ser {{1}}, {{2}}… em sequência.";
    static const base::Regex kComeca("^\\s*\\{\\{");
    static const base::Regex kTermina("\\{\\{\\s*\\d+\\s*\\}\\}\\s*$");
    if (kComeca.testar(corpo) || kTermina.testar(corpo))
      return "A Meta não aceita o texto começando ou terminando com uma variável.";
    bool exemplosOk = m.exemplos.size() >= vars.size();
    for (std::size_t i = 0; exemplosOk && i < vars.size(); ++i) exemplosOk = !mmd::aparado(m.exemplos[i]).empty();
    if (!exemplosOk) return "Dê um exemplo para cada variável; a Meta usa na análise.";
  }
  for (const auto* parte : {&m.cabecalho, &m.rodape})
    if (mmd::unidades(*parte) > 60 || parte->find("{{") != std::string::npos)
      return "Cabeçalho e rodapé: até 60 caracteres, sem variáveis.";
  return std::nullopt;
}

std::string nomeDeModeloNormalizado(std::string_view digitado) {
  const std::string aparado = mmd::aparado(digitado);
  gchar* baixo = g_utf8_strdown(aparado.c_str(), -1);
  std::string r;
  for (const char* p = baixo; *p; p = g_utf8_next_char(p)) {
    const gunichar c = mmd::semAcento(g_utf8_get_char(p));
    if (g_unichar_isspace(c) || c == '-') r += '_';
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') r += static_cast<char>(c);
  }
  g_free(baixo);
  std::string unico;
  for (char c : r)
    if (!(c == '_' && !unico.empty() && unico.back() == '_')) unico += c;
  return unico;
}

} // namespace zerezi
