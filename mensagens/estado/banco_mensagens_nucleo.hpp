#pragma once
// What the store's source files share: the open connection with its turn,
// the key, and the steps that run on the worker holding that turn.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/sqlite.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "sync/primitivas_cripto.hpp"

namespace zerezi {

struct BancoMensagens::Nucleo {
  std::shared_ptr<banco::ConexaoDoBanco> conexao;
  primitivas::Apagando chave;
  std::string caminho;
  // "<conta>|<conversa>" to the site host found in its notes ("" for none);
  // only the main loop touches it.
  std::map<std::string, std::string> origens;

  std::string selar(std::string_view texto) const;
  std::string abrir(std::string_view selado) const;
  // The sealed JSON object; {} for "" and for anything that does not open
  // to an object.
  nlohmann::json abrirObjeto(std::string_view selado) const;
};

// The columns every row read names, in this order.
#define BANCO_MENSAGENS_COLUNAS "conta_id, conversa_id, id, ts, minha, interna, status, dados_c"
#define BANCO_CONVERSAS_COLUNAS \
  "conta_id, conversa_id, ultimo_em, nao_lidas, ultima_entrada_em, ultima_entrada_id, meta_c"

namespace banco_mensagens_detalhe {

// A conversation row as the worker reads it; the main loop finishes it
// (site-origin cache, preview) with concluirConversa.
struct ConversaLida {
  ConversaMsg conversa;
  std::string metaSelada;
  bool semOrigemNoMeta = false;
  bool procurouNotas = false;
  std::string hostDasNotas;
  std::optional<MensagemMsg> ultima;
};

// Worker side.
MensagemMsg mensagemDaLinha(const sqlite::Comando& q, const BancoMensagens::Nucleo& n, int base);
std::optional<MensagemMsg> lerMensagem(sqlite::Conexao& c, const BancoMensagens::Nucleo& n, const std::string& conta,
                                       const std::string& id);
// `origemProcurada`: the site-origin cache already has this conversation.
std::optional<ConversaLida> lerConversa(sqlite::Conexao& c, const BancoMensagens::Nucleo& n, const std::string& conta,
                                        const std::string& id, bool origemProcurada);
// Main loop.
bool origemProcurada(const BancoMensagens::Nucleo& n, const std::string& conta, const std::string& id);
ConversaMsg concluirConversa(BancoMensagens::Nucleo& n, ConversaLida&& lida);

// Runs one transaction's steps across worker hops while the caller holds the
// connection's turn: BEGIN IMMEDIATE now, ROLLBACK unless confirmed.
class TransacaoEmPassos {
public:
  explicit TransacaoEmPassos(std::shared_ptr<banco::ConexaoDoBanco> c) : c_(std::move(c)) {}
  TransacaoEmPassos(const TransacaoEmPassos&) = delete;
  TransacaoEmPassos& operator=(const TransacaoEmPassos&) = delete;
  base::Tarefa<void> comecar();
  base::Tarefa<void> confirmar();
  // Called on failure; a rollback error gives way to the first one.
  base::Tarefa<void> desfazer();
  bool aberta() const { return aberta_; }
  // A step on the worker ran BEGIN (or COMMIT) itself.
  void jaComecada() { aberta_ = true; }
  void jaConfirmada() { aberta_ = false; }

private:
  std::shared_ptr<banco::ConexaoDoBanco> c_;
  bool aberta_ = false;
};

} // namespace banco_mensagens_detalhe

} // namespace zerezi
