#pragma once
// The maker's update host on loopback HTTPS, with a certificate and an
// Ed25519 key made by openssl at run time. Under /dl/<pasta>/linux/:
//
// GET update-linux.json: the published manifest, exactly as given;
// GET update-linux.json.sig: its signature, standard base64 (see `Assinatura`);
// GET historico/pagina-<n>.json: a published history page;
// GET <nome>: a published package, streamed in chunks, honouring
// "Range: bytes=<n>-" with 206 and a Content-Range (see `Faixa`).
//
// Anything else is 404. Every request stays in pedidos().
#include <glib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _SoupSession SoupSession;

namespace fakes {

class AtualizacoesNoServico {
public:
  AtualizacoesNoServico();
  ~AtualizacoesNoServico();
  AtualizacoesNoServico(const AtualizacoesNoServico&) = delete;
  AtualizacoesNoServico& operator=(const AtualizacoesNoServico&) = delete;

  // "https://127.0.0.1:<port>", the 48-digit directory segment and the
  // public key: ZEREZI_ATUALIZACOES_URL, _PASTA and ZEREZI_CHAVE_ATUALIZACOES.
  const std::string& endereco() const;
  const std::string& pasta() const;
  const std::string& chavePublica() const;
  // The folder's address, ending in "/linux/".
  std::string base() const;
  // A new client session that trusts the certificate (the caller's reference).
  SoupSession* sessaoQueConfia() const;
  const std::string& arquivoDoCertificado() const;

  // ---- the manifest ----
  void publicar(const std::string& manifesto);
  enum class Assinatura {
    certa,
    nenhuma,       // .sig answers 404
    outraChave,    // signed with a key nobody trusts
    umByteTrocado, // the manifest changed by one byte after signing
  };
  Assinatura assinatura = Assinatura::certa;
  unsigned statusDoManifesto = 200;

  // ---- history ----
  void publicarHistorico(std::int64_t pagina, const std::string& corpo, unsigned status = 200);

  // ---- packages ----
  // Serves `bytes` as `nome`; gives its address and SHA-256 (hex).
  std::string publicarPacote(const std::string& nome, std::string bytes);
  // Serves the file at `caminho` (mapped, never read whole) as `nome`.
  std::string publicarArquivo(const std::string& nome, const std::string& caminho);
  static std::string sha256(const std::string& bytes);

  enum class Faixa {
    honra,  // 206 from the asked offset
    ignora, // 200 and the whole file
    outra,  // 206 with a Content-Range that starts at 0
  };
  Faixa faixa = Faixa::honra;
  // After this many body bytes of one answer the host stops sending and
  // keeps the connection open; once per setting (the next answer is whole).
  std::optional<std::int64_t> pararApos;
  // Extra bytes sent after the package's own, with a Content-Length to match.
  std::int64_t bytesAMais = 0;
  // Every package route but this address's own answers 302 to it.
  std::optional<std::string> redirecionarPara;
  unsigned statusDoPacote = 200;
  // Bytes per chunk written.
  std::size_t pedaco = 256 * 1024;

  struct Pedido {
    std::string caminho;
    std::string faixa; // the Range header, empty when none
  };
  const std::vector<Pedido>& pedidos() const;
  // Requests for `nome` under the folder.
  int pedidosDe(const std::string& nome) const;
  // Answers whose body was stopped by `pararApos`.
  int paradas() const;

  struct Estado;

private:
  std::unique_ptr<Estado> e_;
};

} // namespace fakes
