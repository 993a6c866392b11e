#include "ui/relatorio_uso_page/relatorio_uso.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/analytics/formatos/arquivo_csv.hpp"

namespace zerezi::relatorio_uso {

using nlohmann::json;

namespace {

const json* campo(const json& mapa, std::string_view chave) {
  if (!mapa.is_object()) return nullptr;
  auto it = mapa.find(chave);
  return it == mapa.end() ? nullptr : &*it;
}

// A number cell as the service sent it; a text there is still a text cell.
std::string celulaDeNumero(const json& linha, std::string_view chave) {
  const json* v = campo(linha, chave);
  if (!v || v->is_null()) return "0";
  if (v->is_number_integer() || v->is_number_unsigned()) return v->dump();
  if (v->is_number_float()) {
    const double d = v->get<double>();
    return std::isfinite(d) ? v->dump() : "0";
  }
  if (v->is_string()) return celulaCsv(v->get<std::string>());
  return "0";
}

void linhaCsv(std::string& saida, const std::vector<std::string>& celulas) {
  for (std::size_t i = 0; i < celulas.size(); ++i) {
    if (i) saida += ',';
    saida += celulas[i];
  }
  saida += "\r\n";
}

} // namespace

double valor(const json& mapa, std::string_view chave) {
  const json* v = campo(mapa, chave);
  if (!v || !v->is_number()) return 0;
  const double d = v->get<double>();
  return std::isfinite(d) ? d : 0;
}

long long inteiro(const json& mapa, std::string_view chave) {
  const double d = std::trunc(valor(mapa, chave));
  constexpr double kMaximo = 9.2e18;
  return static_cast<long long>(std::clamp(d, -kMaximo, kMaximo));
}

std::string texto(const json& mapa, std::string_view chave) {
  const json* v = campo(mapa, chave);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return {};
}

std::vector<json> linhasOrdenadas(const json& relatorio, std::string_view lista, std::string_view ordem) {
  std::vector<json> linhas;
  const json* l = campo(relatorio, lista);
  if (l && l->is_array())
    for (const json& e : *l)
      if (e.is_object()) linhas.push_back(e);
  const std::string chave(ordem);
  std::stable_sort(linhas.begin(), linhas.end(),
                   [&](const json& a, const json& b) { return valor(a, chave) > valor(b, chave); });
  return linhas;
}

std::string bandeiraDoPais(std::string_view codigo) {
  const std::string c = base::minusculasAscii(codigo);
  if (c.size() != 2 || !std::all_of(c.begin(), c.end(), [](char x) { return x >= 'a' && x <= 'z'; }))
    return "🌐";
  std::string r;
  for (char x : c) {
    // U+1F1E6 + (letter - 'A'); all 26 share the UTF-8 lead F0 9F 87.
    r += "\xF0\x9F\x87";
    r += static_cast<char>(0xA6 + (x - 'a'));
  }
  return r;
}

std::string nomeDoPais(const json& linha) {
  const json* nomes = campo(linha, "pais_nome");
  if (nomes && nomes->is_object()) {
    for (const std::string& lingua : {Idioma::atual(), std::string("en"), std::string("pt")}) {
      const json* n = campo(*nomes, lingua);
      if (!n) continue;
      const std::string nome = texto(*nomes, lingua);
      if (!nome.empty()) return nome;
      break; // the first entry present speaks, even when blank
    }
  }
  return texto(linha, "pais");
}

std::string nomeDaCidade(const json& linha) {
  std::string cidade = base::aparar(texto(linha, "cidade"));
  if (cidade.empty()) cidade = t("Cidade desconhecida");
  std::string nome = cidade;
  const std::string regiao = base::aparar(texto(linha, "regiao"));
  if (!regiao.empty() && regiao != cidade) nome += ", " + regiao;
  const std::string pais = nomeDoPais(linha);
  if (!pais.empty()) nome += ", " + pais;
  return nome;
}

namespace {
struct Modo {
  std::string_view chave;
  const char* icone;
  const char* rotulo;
};
constexpr Modo kModos[] = {
    {"chat", "chat-message-new-symbolic", "Chat"},
    {"code", "utilities-terminal-symbolic", "Code"},
    {"zerezi", "starred-symbolic", "Zerezi (agente)"},
    {"ia_local", "media-flash-symbolic", "IA local"},
    {"api", "network-server-symbolic", "API"},
};
const Modo* modo(std::string_view chave) {
  for (const Modo& m : kModos)
    if (m.chave == chave) return &m;
  return nullptr;
}
} // namespace

const char* iconeDoModo(std::string_view chave) {
  const Modo* m = modo(chave);
  return m ? m->icone : "media-record-symbolic";
}

std::string rotuloDoModo(std::string_view chave) {
  const Modo* m = modo(chave);
  return m ? std::string(t(m->rotulo)) : std::string(chave);
}

std::string contasETokens(long long contas, long long tokens) {
  return formatos::formatarNumero(static_cast<double>(contas)) + " " + (contas == 1 ? t("conta") : t("contas")) +
         " · " + formatos::formatarNumero(static_cast<double>(tokens)) + " tk";
}

std::string celulaCsv(std::string_view valor) { return arquivo_csv::celula(valor); }

std::string csvDoRelatorio(const json& relatorio) {
  std::string saida = "\xEF\xBB\xBF";
  linhaCsv(saida, {"secao", "chave", "pais", "pais_nome", "regiao", "cidade", "contas", "sessoes", "chamadas",
                   "tokens", "de", "ate", "plano"});
  const std::string de = celulaCsv(texto(relatorio, "de"));
  const std::string ate = celulaCsv(texto(relatorio, "ate"));
  const std::string plano = celulaCsv(texto(relatorio, "plano"));
  struct Secao {
    const char* lista;
    const char* chave; // none for cities: theirs is built
  };
  for (const Secao s : {Secao{"paises", "pais"}, Secao{"cidades", nullptr}, Secao{"modos", "modo"},
                        Secao{"plataformas", "plataforma"}}) {
    const json* l = campo(relatorio, s.lista);
    if (!l || !l->is_array()) continue;
    for (const json& linha : *l) {
      if (!linha.is_object()) continue;
      const std::string chave = s.chave ? texto(linha, s.chave)
                                        : texto(linha, "pais") + "/" + texto(linha, "regiao") + "/" +
                                              texto(linha, "cidade");
      linhaCsv(saida, {celulaCsv(s.lista), celulaCsv(chave), celulaCsv(texto(linha, "pais")),
                       celulaCsv(campo(linha, "pais_nome") ? nomeDoPais(linha) : std::string()),
                       celulaCsv(texto(linha, "regiao")), celulaCsv(texto(linha, "cidade")),
                       celulaDeNumero(linha, "contas"), celulaDeNumero(linha, "sessoes"),
                       celulaDeNumero(linha, "chamadas"), celulaDeNumero(linha, "tokens"), de, ate, plano});
    }
  }
  return saida;
}

std::string nomeDoArquivo(const json& relatorio, std::string_view plano) {
  std::string nome = "zerezi-relatorio";
  for (const std::string& dia : {texto(relatorio, "de"), texto(relatorio, "ate")})
    if (arquivo_csv::diaValido(dia)) nome += "-" + dia;
  if (!plano.empty() && arquivo_csv::palavraSimples(plano)) nome += "-" + std::string(plano);
  return nome + ".csv";
}

} // namespace zerezi::relatorio_uso
