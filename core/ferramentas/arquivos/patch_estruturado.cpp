#include "core/ferramentas/arquivos/patch_estruturado.hpp"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/arquivos/trecho_de_edicao.hpp"
#include "core/projetos/formato_texto.hpp"

namespace zerezi {
namespace {

std::string patchTexto(const nlohmann::ordered_json& valor) {
  if (valor.is_null()) return {};
  if (valor.is_string()) return valor.get<std::string>();
  return valor.dump();
}

std::string patchCampo(const nlohmann::ordered_json& mudanca, const char* chave) {
  auto it = mudanca.find(chave);
  return it == mudanca.end() ? std::string() : patchTexto(*it);
}

std::string patchMinusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

} // namespace

std::vector<std::string> PatchEstruturado::caminhos(const nlohmann::ordered_json& alteracoes) {
  if (!alteracoes.is_array() || alteracoes.empty())
    throw std::invalid_argument("O patch precisa ter ao menos uma alteração.");
  std::vector<std::string> r;
  for (const auto& m : alteracoes) {
    if (!m.is_object()) throw std::invalid_argument("Cada alteração do patch precisa ser um objeto.");
    const std::string caminho = base::aparar(patchCampo(m, "caminho"));
    if (caminho.empty()) throw std::invalid_argument("Toda alteração precisa informar o caminho.");
    if (std::find(r.begin(), r.end(), caminho) == r.end()) r.push_back(caminho);
  }
  return r;
}

std::vector<ArquivoDoPatch> PatchEstruturado::planejar(const nlohmann::ordered_json& alteracoes,
                                                       const std::map<std::string, std::optional<std::string>>& atuais,
                                                       const std::map<std::string, std::string>& padroes,
                                                       const std::set<std::string>& comBom) {
  const auto ordem = caminhos(alteracoes);
  std::map<std::string, std::optional<std::string>> plano = atuais;
  for (const auto& m : alteracoes) {
    const std::string caminho = base::aparar(patchCampo(m, "caminho"));
    std::string modo = patchMinusculas(base::aparar(patchCampo(m, "modo")));
    if (modo.empty()) modo = "editar";
    auto& texto = plano[caminho];
    if (modo == "criar") {
      if (texto) throw std::invalid_argument("Não criei " + caminho + ": o arquivo já existe.");
      if (!m.contains("conteudo")) throw std::invalid_argument("Não criei " + caminho + ": faltou o conteúdo.");
      auto p = padroes.find(caminho);
      const std::string quebra = p == padroes.end() ? std::string("\n") : p->second;
      std::string conteudo = patchCampo(m, "conteudo");
      if (comBom.count(caminho) && !conteudo.starts_with(formato_texto::kBom)) conteudo.insert(0, formato_texto::kBom);
      texto = formato_texto::formatarTexto(conteudo, std::nullopt, quebra);
    } else if (modo == "editar") {
      if (!texto) throw std::invalid_argument("Não editei " + caminho + ": o arquivo não existe.");
      const std::string antigo = patchCampo(m, "trecho_antigo");
      if (antigo.empty()) throw std::invalid_argument("Não editei " + caminho + ": trecho_antigo não pode ser vazio.");
      const auto t = localizarTrechoDeEdicao(*texto, antigo, patchCampo(m, "trecho_novo"));
      if (t.ocorrencias == 0)
        throw std::invalid_argument("Não editei " + caminho + ": o trecho antigo não foi encontrado. " + t.dica);
      if (t.ocorrencias > 1)
        throw std::invalid_argument("Não editei " + caminho +
                                    ": o trecho antigo aparece mais de uma vez. Inclua mais linhas de contexto.");
      texto = aplicarTrechoDeEdicao(*texto, t);
    } else if (modo == "remover") {
      if (!texto) throw std::invalid_argument("Não removi " + caminho + ": o arquivo não existe.");
      texto.reset();
    } else {
      throw std::invalid_argument("Modo inválido em " + caminho + ": use criar, editar ou remover.");
    }
  }
  std::vector<ArquivoDoPatch> r;
  for (const auto& caminho : ordem) {
    auto it = atuais.find(caminho);
    const std::optional<std::string> antes = it == atuais.end() ? std::nullopt : it->second;
    const auto& depois = plano[caminho];
    if (antes == depois) continue;
    r.push_back(ArquivoDoPatch{caminho, antes, depois});
  }
  return r;
}

} // namespace zerezi
