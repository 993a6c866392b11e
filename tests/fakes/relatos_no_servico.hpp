#pragma once
// The maker's report service, faked on a ServicoDeConta (over HTTPS in the
// tests: ServicoDeConta(ComTls)). Routes:
//
// POST /relato-intake {produto, messages, idioma, anexos}: the next scripted
// reply, or by default a question until the person has written twice, then
// {reply, ready: true, ticket: {titulo, natureza}} with the first message as
// the title.
// GET /relato-criar: {ok: true, protocolo} (2 unless changed).
// POST /relato-criar with the body's `acao` "listar" {produto, capacidade}:
// {ok: true, relatos} of that capability token; otherwise a creation
// {produto, ticket, descricao, ..., chave_idempotencia, capacidade, anexos,
// imagem} whose Idempotency-Key header must equal the body's key (48 hex
// digits): {ok: true, id: "rl-<n>", resumo}; the same key again answers the
// same receipt and files nothing new.
// GET /i18n/v1/vexo-relatos/idiomas: the language list signed with a key
// made by openssl at run time (header x-i18n-assinatura "ed25519=<base64>"),
// and GET /i18n/v1/vexo-relatos/<code>.json each published language file.
//
// Refusals are {ok: false, error} with 400 (a malformed body, a bad key or
// token). Every request stays in ServicoDeConta::pedidos().
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

// The reports filed, shared by the report service and the account's report
// routes (relatos_na_conta.hpp): each owner's list and the receipts by key.
struct LivroDeRelatos {
  struct Criado {
    std::string dono; // capability token or account key
    nlohmann::json corpo;
    std::string id;
  };
  std::vector<Criado> criados;
  std::map<std::string, nlohmann::json> recibos; // by idempotency key
  std::map<std::string, nlohmann::json> listas;  // by owner: the list entries
  int proximo = 1;

  // A creation by `dono`: the receipt, the same one for a repeated key.
  RespostaDoServico criar(const std::string& dono, const PedidoAoServico& pedido);
  nlohmann::json& relatosDe(const std::string& dono);
};

class RelatosNoServico {
public:
  // Serves the report routes on `servico` from now on; makes the signing key
  // (throws when openssl cannot).
  explicit RelatosNoServico(ServicoDeConta& servico);
  ~RelatosNoServico();
  RelatosNoServico(const RelatosNoServico&) = delete;
  RelatosNoServico& operator=(const RelatosNoServico&) = delete;

  // ---- intake ----
  struct Resposta {
    std::string reply;
    bool ready = false;
    nlohmann::json ticket = nullptr;
    unsigned status = 200;
    std::optional<bool> ok; // `ok` in the answer when set
  };
  // Answers given in turn, before the default conversation takes over.
  void roteiro(std::vector<Resposta> respostas);

  // ---- creation and lists ----
  LivroDeRelatos& livro();
  std::shared_ptr<LivroDeRelatos> livroCompartilhado();
  // The list entries of a capability token, to add or change entries.
  nlohmann::json& relatosDe(const std::string& capacidade);
  int& protocolo();

  // ---- signed languages ----
  // The public key, standard base64 of its 32 bytes (ZEREZI_CHAVE_IDIOMAS).
  const std::string& chavePublica() const;
  // A language in the list (status "completo" unless given) and its file
  // {produto: "vexo-relatos", idioma, chaves}.
  void publicarIdioma(const std::string& codigo, nlohmann::json chaves, const std::string& status = "completo");
  // The exact file text served for a language (its hash in the list follows it).
  void arquivoDoIdioma(const std::string& codigo, std::string texto);
  enum class Defeito {
    nenhum,
    umByteTrocado,  // the list changed by one byte after signing
    semAssinatura,  // no x-i18n-assinatura header
    outroHost,      // the entries point to "localhost", the same port
    foraDaPasta,    // the entries point to /i18n/v1/outra/
    hashErrado,     // the entries' hashes are not the files'
  };
  Defeito defeito = Defeito::nenhum;
  // Entries with absolute addresses instead of addresses relative to /i18n/v1/.
  bool urlsAbsolutas = false;
  // The list as served now, and its signature text.
  std::string documentoDaLista() const;
  std::string assinar(const std::string& documento) const;

  struct Estado;

private:
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
