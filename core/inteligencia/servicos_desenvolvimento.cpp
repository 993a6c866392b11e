#include "core/inteligencia/servicos_desenvolvimento.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/inteligencia/lsp.hpp"
#include "core/projetos/projetos.hpp"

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

// A member that is present must be a number (a fraction is dropped);
// absent or null counts as 0.
template <typename J>
long long numeroDoLsp(const J& objeto, const char* chave) {
  if (!objeto.is_object()) return 0;
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return 0;
  if (!it->is_number()) throw ErroDeFormatoLsp("Diagnóstico LSP inválido.");
  const double d = it->template get<double>();
  return std::isfinite(d) ? static_cast<long long>(std::trunc(d)) : 0;
}

template <typename J>
std::string textoDoLsp(const J& objeto, const char* chave) {
  auto it = objeto.find(chave);
  if (it == objeto.end() || it->is_null()) return {};
  if (it->is_string()) return it->template get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->template get<long long>());
  return it->dump();
}

int posicaoDoLsp(long long zeroBase) {
  const long long v = zeroBase + 1;
  return v < 1 || v > 1'000'000'000 ? 1 : static_cast<int>(v);
}

template <typename J>
std::vector<ProblemaCodigo> problemasDoLspDe(const J& dados, const std::string& caminho) {
  std::vector<ProblemaCodigo> r;
  if (!dados.is_array()) return r;
  static const J nada;
  for (const auto& d : dados) {
    if (!d.is_object()) continue;
    ProblemaCodigo p;
    p.caminho = caminho;
    auto intervalo = d.find("range");
    const J& i = intervalo != d.end() && intervalo->is_object() ? *intervalo : nada;
    auto inicio = i.is_object() ? i.find("start") : i.end();
    const J& comeco = i.is_object() && inicio != i.end() ? *inicio : nada;
    p.linha = posicaoDoLsp(numeroDoLsp(comeco, "line"));
    p.coluna = posicaoDoLsp(numeroDoLsp(comeco, "character"));
    const long long severidade = numeroDoLsp(d, "severity");
    p.severidade = severidade == 2                     ? SeveridadeProblema::aviso
                   : severidade == 3 || severidade == 4 ? SeveridadeProblema::informacao
                                                        : SeveridadeProblema::erro;
    p.mensagem = textoDoLsp(d, "message");
    p.codigo = textoDoLsp(d, "code");
    r.push_back(std::move(p));
  }
  return r;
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
  return problemasDoLspDe(dados, caminho);
}

std::vector<ProblemaCodigo> problemasDoLsp(const nlohmann::ordered_json& dados, const std::string& caminho) {
  return problemasDoLspDe(dados, caminho);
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

base::Tarefa<std::vector<ItemBuscaRapida>> BuscaRapidaProjeto::noProjeto(Projeto projeto, std::string consulta) {
  co_return co_await noProjeto(InteligenciaProjeto::instance(), std::move(projeto), std::move(consulta));
}

base::Tarefa<std::vector<ItemBuscaRapida>> BuscaRapidaProjeto::noProjeto(InteligenciaProjeto& indice, Projeto projeto,
                                                                       std::string consulta) {
  auto mapear = indice.mapear(std::move(projeto));
  const std::shared_ptr<const MapaDoProjeto> mapa = co_await std::move(mapear);
  if (!mapa) co_return std::vector<ItemBuscaRapida>{};
  co_return buscar(*mapa, consulta);
}

} // namespace zerezi
