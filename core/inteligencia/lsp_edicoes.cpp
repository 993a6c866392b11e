// The edits of a semantic rename turned into every touched file's new text,
// computed in memory before anything is written.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/inteligencia/lsp.hpp"
#include "core/inteligencia/lsp_sessao.hpp"
#include "core/projetos/formato_texto.hpp"

namespace zerezi {
namespace {

using nlohmann::ordered_json;

struct Pendente {
  std::size_t fim;
  std::size_t inicio;
  std::string texto;
};

long long numeroDe(const ordered_json& posicao, const char* chave) {
  auto it = posicao.find(chave);
  if (it == posicao.end() || !it->is_number()) throw ErroDeFormatoLsp("Posição LSP inválida.");
  const double d = it->get<double>();
  if (!std::isfinite(d)) throw ErroDeFormatoLsp("Posição LSP inválida.");
  const long long v = static_cast<long long>(std::trunc(d));
  if (v < 0) throw ErroDeFormatoLsp("Posição LSP inválida.");
  return v;
}

// The length of the UTF-8 sequence starting with `c`.
std::size_t tamanhoDoCaractere(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;
}

} // namespace

std::size_t Lsp::_offset(const std::string& texto, const ordered_json& posicao) {
  if (!posicao.is_object()) throw ErroDeFormatoLsp("Posição LSP inválida.");
  const long long linha = numeroDe(posicao, "line");
  const long long caractere = numeroDe(posicao, "character");
  std::size_t i = 0;
  for (long long l = 0; l < linha; ++l) {
    while (i < texto.size() && texto[i] != '\r' && texto[i] != '\n') ++i;
    if (i >= texto.size()) throw ErroDeFormatoLsp("Linha LSP fora do arquivo.");
    i += texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n' ? 2 : 1;
  }
  std::size_t fimDaLinha = i;
  while (fimDaLinha < texto.size() && texto[fimDaLinha] != '\r' && texto[fimDaLinha] != '\n') ++fimDaLinha;
  // Columns count UTF-16 units: a character beyond the basic plane is two.
  long long unidades = 0;
  while (i < fimDaLinha && unidades < caractere) {
    const std::size_t n = tamanhoDoCaractere(static_cast<unsigned char>(texto[i]));
    unidades += n == 4 ? 2 : 1;
    i = std::min(i + n, fimDaLinha);
  }
  return i;
}

std::string Lsp::aplicarEdicoes(const std::string& original, const ordered_json& edicoes) {
  std::string texto = original;
  const bool comBom = texto.starts_with(formato_texto::kBom);
  if (comBom) texto.erase(0, 3);
  std::vector<Pendente> pendentes;
  if (edicoes.is_array()) {
    for (const auto& e : edicoes) {
      if (!e.is_object() || !e.contains("range") || !e["range"].is_object()) continue;
      const auto& intervalo = e["range"];
      const std::size_t inicio = _offset(texto, intervalo.contains("start") ? intervalo["start"] : ordered_json());
      const std::size_t fim = _offset(texto, intervalo.contains("end") ? intervalo["end"] : ordered_json());
      if (fim < inicio) throw ErroDeFormatoLsp("Intervalo LSP inválido.");
      std::string novo;
      if (auto it = e.find("newText"); it != e.end() && !it->is_null())
        novo = it->is_string() ? it->get<std::string>() : it->dump();
      pendentes.push_back({fim, inicio, formato_texto::formatarTexto(novo, texto)});
    }
  }
  std::stable_sort(pendentes.begin(), pendentes.end(),
                   [](const Pendente& a, const Pendente& b) { return a.inicio > b.inicio; });
  std::size_t proximoInicio = texto.size() + 1;
  for (const auto& p : pendentes) {
    if (proximoInicio < p.fim) throw ErroDeFormatoLsp("Edições LSP sobrepostas.");
    texto.replace(p.inicio, p.fim - p.inicio, p.texto);
    proximoInicio = p.inicio;
  }
  return comBom ? formato_texto::kBom + texto : texto;
}

std::vector<EdicaoLsp> Lsp::materializarEdicoes(const std::string& raiz, const ordered_json& resultado) {
  if (!resultado.is_object()) return {};
  std::vector<std::pair<std::string, ordered_json>> porUri;
  auto guardar = [&](const std::string& uri, ordered_json edicoes) {
    ordered_json objetos = ordered_json::array();
    for (auto& e : edicoes)
      if (e.is_object()) objetos.push_back(std::move(e));
    for (auto& [chave, lista] : porUri) {
      if (chave == uri) {
        lista = std::move(objetos);
        return;
      }
    }
    porUri.emplace_back(uri, std::move(objetos));
  };
  if (auto c = resultado.find("changes"); c != resultado.end() && c->is_object())
    for (auto it = c->begin(); it != c->end(); ++it)
      if (it->is_array()) guardar(it.key(), *it);
  if (auto d = resultado.find("documentChanges"); d != resultado.end() && d->is_array())
    for (const auto& mudanca : *d) {
      if (!mudanca.is_object() || !mudanca.contains("textDocument") || !mudanca["textDocument"].is_object() ||
          !mudanca.contains("edits") || !mudanca["edits"].is_array())
        continue;
      const auto& uri = mudanca["textDocument"].contains("uri") ? mudanca["textDocument"]["uri"] : ordered_json();
      guardar(uri.is_string() ? uri.get<std::string>() : uri.dump(), mudanca["edits"]);
    }
  const std::string r = lsp::canonico(raiz);
  std::vector<EdicaoLsp> edicoes;
  for (const auto& [uri, lista] : porUri) {
    const auto caminho = lsp::caminhoDaUri(uri);
    if (!caminho) throw ErroDeEstadoLsp("O servidor tentou editar um endereço não local.");
    const std::string c = lsp::canonico(*caminho);
    if (!lsp::dentroOuIgual(c, r)) throw ErroDeEstadoLsp("O servidor tentou editar fora do projeto: " + c);
    // A link inside the project must not carry the write out of it.
    std::error_code e1, e2;
    const std::string real = std::filesystem::weakly_canonical(c, e1).string();
    const std::string raizReal = std::filesystem::weakly_canonical(r, e2).string();
    if (!e1 && !e2 && !lsp::dentroOuIgual(real, raizReal))
      throw ErroDeEstadoLsp("O servidor tentou editar fora do projeto: " + real);
    const std::string bruto = lsp::lerArquivoInteiro(c);
    const std::string texto = formato_texto::decodificarTextoComBom(std::vector<std::uint8_t>(bruto.begin(), bruto.end()));
    edicoes.push_back({c, aplicarEdicoes(texto, lista)});
  }
  return edicoes;
}

} // namespace zerezi
