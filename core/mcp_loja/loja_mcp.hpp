#pragma once
// The curated MCP store: its catalogue entries, their curation record and
// whether an entry is listed and usable.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

// One tool line of a store entry.
struct FerramentaDaLoja {
  std::string nome;
  std::string descricao;
  std::string acesso = "desconhecido";
  std::string evidencia;
  static FerramentaDaLoja fromJson(const ValorJson& json);
  // The access is read, write or both and backed by evidence.
  bool escopoRevisado() const;
};

// The curation record of an entry; every property read on demand.
class CuradoriaMcp {
public:
  static CuradoriaMcp fromJson(const ValorJson& json);
  const ValorJson& dados() const { return dados_; }
  std::string estadoAuditoria() const;
  std::string integridade() const;
  std::string artefato() const;
  std::string commit() const;
  // The approval rule: only a homologated entry may be installed or run.
  bool homologada() const;

private:
  ValorJson dados_;
};

struct ItemDaLoja {
  std::string slug;
  std::string nome;
  std::string descricao;
  std::string categoria;
  std::string visibilidade = "fechada";
  std::string url;
  std::string comando;
  std::string pacoteNpm;
  std::string versaoNpm;
  std::string binNpm;
  bool usaContaDoCatalogo = false;
  bool recomendado = false;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  std::vector<FerramentaDaLoja> ferramentas;
  std::string revisor;
  std::string revisadoEm;
  std::vector<std::string> plataformas;
  std::string requisitos;
  bool exigeConfiguracao = false;
  std::string estadoDoCatalogo = "disponivel";
  std::optional<CuradoriaMcp> curadoria;
  bool candidato = false;

  static ItemDaLoja fromJson(const ValorJson& json);
  // The effective state: "disponivel" only when the entry may be used here.
  std::string estado() const;
  bool local() const { return !comando.empty(); }
  bool instalacaoNpmGerenciada() const;
  bool usaConta() const;
  bool compativelCom(const std::string& plataforma) const;
};

bool itemPertenceAoCatalogoMcp(const ItemDaLoja& item);

struct ResultadoLojaMcp {
  std::vector<ItemDaLoja> itens;
  // "Não foi possível carregar o catálogo MCP", untranslated; none on success.
  std::optional<std::string> erro;
};

// "/mcp/catalogo.json" on the host of the account service's base address.
// Never throws.
base::Tarefa<ResultadoLojaMcp> buscarLojaMcpDetalhado(std::string baseUrl, transporte::ClienteHttp* cliente = nullptr);
using CarregadorDaLojaMcp = std::function<base::Tarefa<ResultadoLojaMcp>(std::string baseUrl)>;

} // namespace zerezi
