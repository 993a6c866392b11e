#include "core/servicos_desenvolvimento/servicos_desenvolvimento.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kMaximoDaBuscaRapida = 40;

std::u16string utf16DaBusca(const std::string& s) {
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(s.c_str(), static_cast<glong>(s.size()), nullptr, &n, nullptr);
  std::u16string r = u ? std::u16string(reinterpret_cast<char16_t*>(u), static_cast<std::size_t>(n)) : u"";
  g_free(u);
  return r;
}

int inteiroDoLsp(const nlohmann::json& v) {
  // A fraction is dropped; anything not a number is the caller's error.
  if (v.is_number_integer()) return v.get<int>();
  return static_cast<int>(v.get<double>());
}

int subsequenciaDaBusca(const std::u16string& nome, const std::u16string& w) {
  std::size_t de = 0;
  for (char16_t c : w) {
    const std::size_t i = nome.find(c, de);
    if (i == std::u16string::npos) return 0;
    de = i + 1;
  }
  const long diferenca = std::labs(static_cast<long>(nome.size()) - static_cast<long>(w.size()));
  return static_cast<int>(std::max(1L, 8 - diferenca));
}

} // namespace

std::vector<ProblemaCodigo> problemasDoLsp(const nlohmann::json& dados, const std::string& caminho) {
  std::vector<ProblemaCodigo> r;
  if (!dados.is_array()) return r;
  for (const auto& d : dados) {
    if (!d.is_object()) continue;
    ProblemaCodigo p;
    p.caminho = caminho;
    int linha = 0, coluna = 0;
    if (auto range = d.find("range"); range != d.end() && range->is_object())
      if (auto inicio = range->find("start"); inicio != range->end() && inicio->is_object()) {
        if (auto l = inicio->find("line"); l != inicio->end() && !l->is_null()) linha = inteiroDoLsp(*l);
        if (auto c = inicio->find("character"); c != inicio->end() && !c->is_null()) coluna = inteiroDoLsp(*c);
      }
    p.linha = linha + 1;
    p.coluna = coluna + 1;
    int severidade = 1;
    if (auto s = d.find("severity"); s != d.end() && !s->is_null()) severidade = inteiroDoLsp(*s);
    p.severidade = severidade == 2                    ? SeveridadeProblema::aviso
                   : severidade == 3 || severidade == 4 ? SeveridadeProblema::informacao
                                                        : SeveridadeProblema::erro;
    auto texto = [&d](const char* chave) -> std::string {
      auto it = d.find(chave);
      if (it == d.end() || it->is_null()) return {};
      return it->is_string() ? it->get<std::string>() : it->dump();
    };
    p.mensagem = texto("message");
    p.codigo = texto("code");
    r.push_back(std::move(p));
  }
  return r;
}

std::vector<ItemBuscaRapida> BuscaRapidaProjeto::buscar(const MapaDoProjeto& mapa, const std::string& consulta) {
  std::vector<std::u16string> palavras;
  const std::string minuscula = base::minusculas(base::aparar(consulta));
  gchar** partes = g_regex_split_simple("\\s+", minuscula.c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT);
  for (gchar** p = partes; p && *p; ++p)
    if (**p) palavras.push_back(utf16DaBusca(*p));
  g_strfreev(partes);
  std::vector<ItemBuscaRapida> r;
  if (palavras.empty()) {
    for (std::size_t i = 0; i < mapa.arquivos.size() && i < kMaximoDaBuscaRapida; ++i)
      r.push_back({mapa.arquivos[i], mapa.arquivos[i].caminho, 0});
    return r;
  }
  for (const auto& a : mapa.arquivos) {
    const std::u16string caminho = utf16DaBusca(base::minusculas(a.caminho));
    const std::size_t barra = caminho.rfind(u'/');
    const std::u16string nome = barra == std::u16string::npos ? caminho : caminho.substr(barra + 1);
    int pontos = 0;
    std::optional<std::string> simbolo;
    for (const auto& w : palavras) {
      if (nome == w) pontos += 30;
      if (nome.rfind(w, 0) == 0) pontos += 18;
      if (caminho.find(w) != std::u16string::npos) pontos += 10;
      pontos += subsequenciaDaBusca(nome, w);
      for (const auto& s : a.simbolos)
        if (utf16DaBusca(base::minusculas(s)).find(w) != std::u16string::npos) {
          pontos += 12;
          simbolo = s;
          break;
        }
    }
    if (pontos == 0) continue;
    r.push_back({a, simbolo ? *simbolo + " — " + a.caminho : a.caminho, pontos});
  }
  std::stable_sort(r.begin(), r.end(), [](const ItemBuscaRapida& x, const ItemBuscaRapida& y) {
    if (x.pontos != y.pontos) return x.pontos > y.pontos;
    return utf16DaBusca(x.arquivo.caminho) < utf16DaBusca(y.arquivo.caminho);
  });
  if (r.size() > kMaximoDaBuscaRapida) r.resize(kMaximoDaBuscaRapida);
  return r;
}

} // namespace zerezi
