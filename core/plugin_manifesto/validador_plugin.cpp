#include "core/plugin_manifesto/validador_plugin.hpp"

#include <glib.h>

#include <algorithm>

#include "base/endereco_https.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDeServidores = 5;

const base::Regex& padraoDoSlug() {
  static const base::Regex r("^[a-z0-9][a-z0-9._-]{1,63}$");
  return r;
}
const base::Regex& padraoDoId() {
  static const base::Regex r("^[a-z0-9][a-z0-9._-]{2,127}$");
  return r;
}
const base::Regex& padraoDaVersao() {
  static const base::Regex r("^\\d+\\.\\d+\\.\\d+(?:[-+][a-zA-Z0-9.-]+)?$");
  return r;
}


bool trazCredencial(const DefinicaoServidorMcp& d) {
  for (const std::string* valor : {&d.slug, &d.nome, &d.url, &d.descricao}) {
    const std::string baixo = base::minusculas(*valor);
    for (const char* palavra : {"token", "secret", "api_key"})
      if (baixo.find(palavra) != std::string::npos) return true;
  }
  return false;
}

} // namespace

std::string ResultadoValidacaoPlugin::texto() const {
  std::string r;
  for (const auto& e : erros) r += (r.empty() ? "" : " ") + e;
  return r;
}

const ValidadorPluginZerezi& ValidadorPluginZerezi::instance() {
  static const ValidadorPluginZerezi v;
  return v;
}

ResultadoValidacaoPlugin ValidadorPluginZerezi::validar(const ManifestoPluginZerezi& m,
                                                         const ComponentesDisponiveis& disponiveis,
                                                         const std::set<std::string>& permissoesConhecidas,
                                                         const std::string& sistema) const {
  ResultadoValidacaoPlugin r;
  auto& erros = r.erros;
  if (m.mcpServidores.size() > kMaximoDeServidores) erros.push_back("Um plugin não instala mais de 5 servidores MCP.");
  std::set<std::string> trazidos;
  for (const auto& d : m.mcpServidores) {
    trazidos.insert(d.slug);
    if (!padraoDoSlug().testar(d.slug)) erros.push_back("Identificador de servidor MCP inválido: " + d.slug + ".");
    if (!base::enderecoHttpsComHost(d.url)) erros.push_back("O servidor MCP " + d.slug + " precisa de uma URL HTTPS.");
    if (trazCredencial(d)) erros.push_back("O servidor MCP " + d.slug + " não pode trazer credencial.");
  }
  if (!padraoDoId().testar(m.id)) erros.push_back("ID de plugin inválido.");
  if (m.nome.empty()) erros.push_back("Nome do plugin ausente.");
  if (!padraoDaVersao().testar(m.versao)) erros.push_back("Versão semântica inválida.");
  if (m.componentes.empty()) erros.push_back("O plugin não referencia nenhum componente.");
  std::set<std::string> vistos;
  for (const auto& c : m.componentes) {
    if (!vistos.insert(c.chave()).second) erros.push_back("Componente duplicado: " + c.chave() + ".");
    if (c.tipo == TipoComponentePlugin::mcp && trazidos.contains(c.id)) continue;
    auto it = disponiveis.find(c.tipo);
    if (it == disponiveis.end() || !it->second.contains(c.id))
      erros.push_back("Componente não encontrado: " + c.chave() + ".");
  }
  for (const auto& p : m.permissoes)
    if (!permissoesConhecidas.contains(p)) erros.push_back("Permissão desconhecida: " + p + ".");
  if (!m.plataformas.empty() &&
      std::none_of(m.plataformas.begin(), m.plataformas.end(),
                   [&](const std::string& p) { return base::minusculas(p) == sistema; }))
    erros.push_back("Plugin incompatível com " + sistema + ".");
  return r;
}

} // namespace zerezi
