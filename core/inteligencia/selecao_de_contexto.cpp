// Which files of a map matter for a request, and the block that tells the
// model. Texts for the model are Portuguese and not translated.
#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/inteligencia/analise_de_codigo.hpp"
#include "core/inteligencia/mapa_do_projeto.hpp"

namespace zerezi {

namespace {

const std::set<std::string, std::less<>>& palavrasVazias() {
  static const std::set<std::string, std::less<>> p{"para", "com",  "uma",  "que",     "por",
                                                    "isso", "este", "essa", "arquivo", "projeto"};
  return p;
}

std::vector<std::string> termosDe(const std::string& pedidoMinusculo) {
  static const base::Regex termo(R"([A-Za-zÀ-ÿ_][A-Za-zÀ-ÿ0-9_.\-/]{2,})");
  std::vector<std::string> r;
  std::unordered_set<std::string> vistos;
  for (const auto& m : termo.todas(pedidoMinusculo)) {
    if (palavrasVazias().contains(m.texto())) continue;
    if (vistos.insert(m.texto()).second) r.push_back(m.texto());
  }
  return r;
}

std::string juntar(const std::vector<std::string>& partes, std::size_t ate, const char* separador) {
  std::string r;
  for (std::size_t i = 0; i < partes.size() && i < ate; ++i) {
    if (i) r += separador;
    r += partes[i];
  }
  return r;
}

std::string semExtensao(const std::string& caminho) {
  const std::string nome = indice::_minusculo(indice::_nomeDoArquivo(caminho));
  return nome.substr(0, nome.size() - indice::_extensao(nome).size());
}

std::size_t segmentos(const std::string& caminho) {
  return 1 + static_cast<std::size_t>(std::count(caminho.begin(), caminho.end(), '/'));
}

} // namespace

std::vector<ArquivoIndexado> MapaDoProjeto::relevantes(const std::string& pedido) const {
  const std::string minusculo = indice::_minusculo(pedido);
  const std::vector<std::string> termos = termosDe(minusculo);
  const bool pedeTeste = minusculo.find("test") != std::string::npos;

  std::unordered_map<std::string, std::int64_t> atividade;
  for (const auto& [caminho, n] : atividadeGit) atividade.emplace(caminho, n);

  // Points in map order; `pontos[i]` > 0 is in the table.
  std::vector<std::int64_t> pontos(arquivos.size(), 0);
  std::vector<bool> naTabela(arquivos.size(), false);
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    const auto& a = arquivos[i];
    std::int64_t p = 0;
    if (!termos.empty()) {
      const std::string caminho = indice::_minusculo(a.caminho);
      const std::string simbolos = indice::_minusculo(juntar(a.simbolos, a.simbolos.size(), " "));
      const std::string importacoes = indice::_minusculo(juntar(a.importacoes, a.importacoes.size(), " "));
      for (const auto& t : termos) {
        if (caminho.find(t) != std::string::npos) p += t.find('.') != std::string::npos ? 10 : 4;
        if (simbolos.find(t) != std::string::npos) p += 7;
        if (importacoes.find(t) != std::string::npos) p += 4;
      }
    }
    if (pedeTeste && a.teste) p += 2;
    if (p > 0) {
      auto it = atividade.find(a.caminho);
      p += std::clamp<std::int64_t>(it == atividade.end() ? 0 : it->second, 0, 6);
      pontos[i] = p;
      naTabela[i] = true;
    }
  }

  // Files that import a file already picked are its neighbours.
  std::vector<std::string> nomes;
  for (std::size_t i = 0; i < arquivos.size(); ++i) {
    if (!naTabela[i]) continue;
    std::string n = semExtensao(arquivos[i].caminho);
    if (base::comprimentoUtf16(n) >= 2) nomes.push_back(std::move(n));
  }
  if (!nomes.empty()) {
    for (std::size_t i = 0; i < arquivos.size(); ++i) {
      const bool vizinho = std::any_of(arquivos[i].importacoes.begin(), arquivos[i].importacoes.end(), [&](const auto& imp) {
        const std::string m = indice::_minusculo(imp);
        return std::any_of(nomes.begin(), nomes.end(), [&](const auto& n) { return m.find(n) != std::string::npos; });
      });
      if (!vizinho) continue;
      pontos[i] += 3;
      naTabela[i] = true;
    }
  }

  std::vector<std::size_t> escolhidos;
  for (std::size_t i = 0; i < arquivos.size(); ++i)
    if (naTabela[i]) escolhidos.push_back(i);

  std::vector<ArquivoIndexado> r;
  if (escolhidos.empty()) {
    const std::set<std::string> marcas(marcadores.begin(), marcadores.end());
    for (const auto& a : arquivos) {
      if (r.size() >= kMaximoDeRelevantes) break;
      if (segmentos(a.caminho) <= 3 && (!a.simbolos.empty() || marcas.contains(a.caminho))) r.push_back(a);
    }
    return r;
  }
  std::sort(escolhidos.begin(), escolhidos.end(), [&](std::size_t x, std::size_t y) {
    if (pontos[x] != pontos[y]) return pontos[x] > pontos[y];
    return arquivos[x].caminho < arquivos[y].caminho;
  });
  for (std::size_t i = 0; i < escolhidos.size() && i < kMaximoDeRelevantes; ++i) r.push_back(arquivos[escolhidos[i]]);
  return r;
}

std::vector<std::string> MapaDoProjeto::diretoriosRelevantes(const std::string& pedido) const {
  std::vector<std::string> r;
  std::set<std::string> vistos;
  for (const auto& a : relevantes(pedido)) {
    std::string pasta = (std::filesystem::path(raiz) / a.caminho).parent_path().string();
    if (vistos.insert(pasta).second) r.push_back(std::move(pasta));
  }
  return r;
}

std::size_t MapaDoProjeto::testes() const {
  return static_cast<std::size_t>(std::count_if(arquivos.begin(), arquivos.end(), [](const auto& a) { return a.teste; }));
}

std::string MapaDoProjeto::contextoPara(const std::string& pedido) const {
  std::string r = "# Mapa local e incremental do projeto\n";
  r += "Raiz: " + raiz + " (" + std::to_string(arquivos.size()) + " arquivos indexados";
  if (truncado) r += ", índice limitado";
  r += ").\n";
  if (!linguagens.empty()) {
    ContagemOrdenada ordem = linguagens;
    std::stable_sort(ordem.begin(), ordem.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    std::vector<std::string> partes;
    for (const auto& [l, n] : ordem) partes.push_back(l + " " + std::to_string(n));
    r += "Linguagens: " + juntar(partes, partes.size(), ", ") + ".\n";
  }
  if (!marcadores.empty()) r += "Marcadores: " + juntar(marcadores, marcadores.size(), ", ") + ".\n";
  if (!dependencias.empty()) r += "Dependências detectadas: " + juntar(dependencias, 40, ", ") + ".\n";
  if (!comandos.empty()) {
    r += "Comandos prováveis de verificação:\n";
    for (const auto& c : comandos) r += "- " + c + "\n";
  }
  r += "Testes conhecidos: " + std::to_string(testes()) + " arquivo(s).\n";
  const auto escolhidos = relevantes(pedido);
  if (!escolhidos.empty()) {
    r += "Arquivos e símbolos relevantes para este pedido:\n";
    for (const auto& a : escolhidos) {
      r += "- " + a.caminho;
      if (!a.linguagem.empty()) r += " [" + a.linguagem + "]";
      if (!a.simbolos.empty()) r += " — " + juntar(a.simbolos, 8, "; ");
      if (!a.importacoes.empty()) r += " · usa " + juntar(a.importacoes, 6, ", ");
      r += "\n";
    }
  }
  r += "Use este mapa para escolher o contexto; confirme no arquivo antes de editar. Depois de alterar, execute o "
       "analisador/teste adequado acima.";
  return base::aparar(r);
}

} // namespace zerezi
