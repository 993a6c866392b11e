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

// The curation record of an entry; every property read on demand. Texts are
// trimmed and compared case-sensitively: a reviewer writes them exactly.
class CuradoriaMcp {
public:
  // Anything but an object reads as an empty record, which is never approved.
  static CuradoriaMcp fromJson(const ValorJson& json);
  const ValorJson& dados() const { return dados_; }
  std::string estadoAuditoria() const { return _texto("estado_auditoria"); }
  std::string licencaCodigo() const { return _texto("licenca_codigo"); }
  std::string licencaDocumentacao() const { return _texto("licenca_documentacao"); }
  std::string evidenciaLicenca() const { return _texto("evidencia_licenca"); }
  std::string commit() const { return _texto("commit"); }
  std::string artefato() const { return _texto("artefato"); }
  // "sha256:<64 hex>" of the reviewed artefact (for npm, its tarball).
  std::string integridade() const { return _texto("integridade"); }
  std::string destino() const { return _texto("destino"); }
  std::string credencial() const { return _texto("credencial"); }
  std::string risco() const { return _texto("risco"); }
  std::string revisor() const { return _texto("revisor"); }
  std::string revisadoEm() const { return _texto("revisado_em"); }
  std::string fonteEscopo() const { return _texto("fonte_escopo"); }
  std::string ensaioRuntime() const { return _texto("ensaio_runtime"); }
  std::string evidenciaEnsaio() const { return _texto("evidencia_ensaio"); }
  bool escopoCompleto() const { return _flag("escopo_completo"); }
  bool telemetriaDesligada() const { return _flag("telemetria_desligada"); }
  bool cruxDesligado() const { return _flag("crux_desligado"); }
  // An integer JSON number, else 0 (the text "1" and 1.0 are not 1).
  int formato() const;
  // The approval rule: only a homologated entry may be installed or run.
  bool homologada() const;

private:
  std::string _texto(const char* chave) const;
  bool _flag(const char* chave) const;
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

// The catalogue's address: the base address's scheme, host and stated port,
// its own path, query and fragment dropped. Raises on an unusable address.
std::string enderecoDoCatalogoMcp(const std::string& baseUrl);

// "/mcp/catalogo.json" on the host of the account service's base address.
// Never throws.
base::Tarefa<ResultadoLojaMcp> buscarLojaMcpDetalhado(std::string baseUrl, transporte::ClienteHttp* cliente = nullptr);
using CarregadorDaLojaMcp = std::function<base::Tarefa<ResultadoLojaMcp>(std::string baseUrl)>;

} // namespace zerezi
