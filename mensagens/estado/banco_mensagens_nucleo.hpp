#pragma once
// What the store's source files share: the open connection with its turn,
// the key, and the steps that run on the worker holding that turn.
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/banco/conexao_do_banco.hpp"
#include "data/banco/sqlite.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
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

namespace banco_mensagens_detalhe {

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

private:
  std::shared_ptr<banco::ConexaoDoBanco> c_;
  bool aberta_ = false;
};

// The text form of a JSON value read leniently: a text as it is, a number in
// decimal, null and absent as "".
std::string textoDe(const nlohmann::json& objeto, std::string_view chave);
std::string textoDoValor(const nlohmann::json& v);
std::int64_t inteiroDe(const nlohmann::json& objeto, std::string_view chave);
bool verdadeDe(const nlohmann::json& objeto, std::string_view chave);

} // namespace banco_mensagens_detalhe

} // namespace zerezi
