#include "core/mcp_loja/loja_mcp.hpp"

namespace zerezi {

FerramentaDaLoja FerramentaDaLoja::fromJson(const ValorJson&) { return {}; }
bool FerramentaDaLoja::escopoRevisado() const { return false; }
CuradoriaMcp CuradoriaMcp::fromJson(const ValorJson& json) {
  CuradoriaMcp c;
  c.dados_ = json;
  return c;
}
std::string CuradoriaMcp::estadoAuditoria() const { return {}; }
std::string CuradoriaMcp::integridade() const { return {}; }
std::string CuradoriaMcp::artefato() const { return {}; }
std::string CuradoriaMcp::commit() const { return {}; }
bool CuradoriaMcp::homologada() const { return false; }
ItemDaLoja ItemDaLoja::fromJson(const ValorJson&) { return {}; }
std::string ItemDaLoja::estado() const { return estadoDoCatalogo; }
bool ItemDaLoja::instalacaoNpmGerenciada() const { return false; }
bool ItemDaLoja::usaConta() const { return false; }
bool ItemDaLoja::compativelCom(const std::string&) const { return false; }
bool itemPertenceAoCatalogoMcp(const ItemDaLoja&) { return false; }
base::Tarefa<ResultadoLojaMcp> buscarLojaMcpDetalhado(std::string, transporte::ClienteHttp*) {
  co_return ResultadoLojaMcp{{}, std::string("Não foi possível carregar o catálogo MCP")};
}

} // namespace zerezi
