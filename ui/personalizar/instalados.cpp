#include "ui/personalizar/estado_personalizar.hpp"

#include "core/habilidades/catalogo_habilidades.hpp"
#include "core/mcp/mcp.hpp"
#include "core/plugin_manifesto/manifesto_plugin.hpp"

namespace zerezi {

const std::vector<DadosDaSecao>& secoesPersonalizar() {
  using namespace icones_personalizar;
  static const std::vector<DadosDaSecao> secoes = {
      {SecaoPersonalizar::plugins, "plugins", "Plugins",
       "Instale plugins para o Zerezi trabalhar com as suas ferramentas.", "Procurar plugins", kPlugin, nullptr},
      {SecaoPersonalizar::habilidades, "habilidades", "Habilidades",
       "Amplie o Zerezi com habilidades para tarefas específicas.", "Buscar habilidades", kHabilidade, "habilidade"},
      {SecaoPersonalizar::conexoes, "conexoes", "Conexões",
       "Contas de outros serviços que a IA usa com a sua autorização.", "Buscar conexão ou conta", kConexao,
       "conexao"},
      {SecaoPersonalizar::mcp, "mcp", "Servidores MCP", "Ferramentas externas plugadas por servidores MCP.",
       "Buscar servidor ou ferramenta MCP", kMcp, "mcp"},
  };
  return secoes;
}

const DadosDaSecao& dadosDaSecao(SecaoPersonalizar secao) {
  for (const auto& d : secoesPersonalizar())
    if (d.secao == secao) return d;
  return secoesPersonalizar().front();
}

const char* nomeDaSecaoPersonalizar(SecaoPersonalizar secao) { return dadosDaSecao(secao).nome; }

std::vector<Instalado> instaladosPersonalizar(const std::vector<ManifestoPluginZerezi>& plugins,
                                              const std::vector<ValorJson>& catalogo,
                                              const std::vector<ServidorMcp>& externos) {
  using namespace icones_personalizar;
  std::vector<Instalado> r;
  for (const auto& p : plugins) r.push_back({"plugin-" + p.id, p.nome, kPlugin, SecaoPersonalizar::plugins});
  for (const auto& e : catalogo) {
    const std::string categoria = categoriaDaHabilidade(e);
    const std::string id = textoDaHabilidade(e, "id");
    const std::string nome = textoDaHabilidade(e, "nome");
    if (categoria == "habilidade" && flagDaHabilidade(e, "ligada"))
      r.push_back({"habilidade-" + id, nome, kHabilidade, SecaoPersonalizar::habilidades});
    else if (categoria == "conexao" && flagDaHabilidade(e, "conectado"))
      r.push_back({"conexao-" + id, nome, kConexao, SecaoPersonalizar::conexoes});
  }
  for (const auto& s : externos)
    if (s.ligado) r.push_back({"mcp-" + s.slug(), s.nome, kMcp, SecaoPersonalizar::mcp});
  return r;
}

} // namespace zerezi
