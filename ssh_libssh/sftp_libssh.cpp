// SFTP v3 channels on a libssh connection. Reads keep many requests in
// flight, as the usual command-line client does, so a large file costs
// about as much as there.
#include <fcntl.h>
#include <libssh/sftp.h>

#include <deque>
#include <stdexcept>
#include <string>

#include <glib.h>

#include "core/projetos/cliente_sftp.hpp"
#include "ssh_libssh/cliente_libssh.hpp"
#include "ssh_libssh/sessao_libssh.hpp"
#include "core/terminal/terminal.hpp"

namespace zerezi {

namespace {

using libssh::Nucleo;
using libssh::Sessao;

constexpr uint32_t kPedacoSftp = 32768;
constexpr std::size_t kPedidosEmVoo = 64;

// The thread side: the SFTP session, used only by jobs.
struct CanalSftpNoLaco {
  sftp_session sftp = nullptr;
  std::weak_ptr<Nucleo> nucleo;
  ~CanalSftpNoLaco() { soltar(); }
  void soltar() {
    // Once the connection is gone libssh has freed the channel under it:
    // freeing the SFTP session then would touch that channel again.
    auto n = nucleo.lock();
    if (sftp && n && n->conectada) sftp_free(sftp);
    sftp = nullptr;
  }
};

[[noreturn]] void falhaSftp(const CanalSftpNoLaco& c, const std::string& oque, const std::string& caminho) {
  const int status = c.sftp ? sftp_get_error(c.sftp) : -1;
  std::string texto = oque + " " + caminho;
  if (c.sftp) {
    const char* e = ssh_get_error(c.sftp->session);
    if (e && *e) texto += ": " + std::string(e);
  }
  throw ErroSftp(status, texto);
}

void exigirAberto(const CanalSftpNoLaco& c) {
  if (!c.sftp) throw std::runtime_error("o canal SFTP está fechado");
}

AtributosSftp atributosDe(const sftp_attributes a) {
  AtributosSftp r;
  switch (a->type) {
    case SSH_FILEXFER_TYPE_REGULAR:
      r.tipo = AtributosSftp::Tipo::regular;
      break;
    case SSH_FILEXFER_TYPE_DIRECTORY:
      r.tipo = AtributosSftp::Tipo::pasta;
      break;
    case SSH_FILEXFER_TYPE_SYMLINK:
      r.tipo = AtributosSftp::Tipo::link;
      break;
    default:
      r.tipo = AtributosSftp::Tipo::outro;
  }
  if (a->flags & SSH_FILEXFER_ATTR_SIZE) r.tamanho = a->size;
  if (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS) r.modo = static_cast<int>(a->permissions & 0777);
  if (a->flags & SSH_FILEXFER_ATTR_ACMODTIME) r.modificadoEm = static_cast<std::int64_t>(a->mtime);
  return r;
}

// With `lido`, the open handle's own attributes go there first and nothing
// is read unless it is a regular file of at most `tamanhoMaximo` bytes.
std::vector<std::uint8_t> lerNoLaco(CanalSftpNoLaco& c, const std::string& caminho, std::size_t maximo,
                                    AtributosSftp* lido = nullptr, std::uint64_t tamanhoMaximo = 0) {
  exigirAberto(c);
  sftp_file f = sftp_open(c.sftp, caminho.c_str(), O_RDONLY, 0);
  if (!f) falhaSftp(c, "não abri", caminho);
  struct Fechar {
    sftp_file f;
    ~Fechar() { sftp_close(f); }
  } fechar{f};
  if (lido) {
    sftp_attributes a = sftp_fstat(f);
    if (!a) falhaSftp(c, "não vi", caminho);
    *lido = atributosDe(a);
    sftp_attributes_free(a);
    if (lido->tipo != AtributosSftp::Tipo::regular || !lido->tamanho || *lido->tamanho > tamanhoMaximo) return {};
  }
  std::vector<std::uint8_t> bytes;
  struct Pedido {
    uint32_t id;
    std::uint64_t inicio;
    uint32_t tamanho;
  };
  std::deque<Pedido> emVoo;
  std::uint64_t pedido = 0; // where the next request starts
  bool fim = false;
  auto pedirMais = [&] {
    while (!fim && emVoo.size() < kPedidosEmVoo && pedido < maximo) {
      const auto tamanho = static_cast<uint32_t>(std::min<std::uint64_t>(kPedacoSftp, maximo - pedido));
      const int id = sftp_async_read_begin(f, tamanho);
      if (id < 0) falhaSftp(c, "não li", caminho);
      emVoo.push_back({static_cast<uint32_t>(id), pedido, tamanho});
      pedido += tamanho;
    }
  };
  std::vector<std::uint8_t> pedaco(kPedacoSftp);
  pedirMais();
  while (!emVoo.empty()) {
    const Pedido p = emVoo.front();
    emVoo.pop_front();
    const int n = sftp_async_read(f, pedaco.data(), p.tamanho, p.id);
    if (n == SSH_ERROR) falhaSftp(c, "não li", caminho);
    if (fim) continue; // answers to requests past the end
    if (n > 0) bytes.insert(bytes.end(), pedaco.begin(), pedaco.begin() + n);
    if (n == 0) {
      fim = true;
    } else if (static_cast<uint32_t>(n) < p.tamanho) {
      // A short answer: what was asked after it starts at the wrong place.
      for (auto& resto : emVoo) sftp_async_read(f, pedaco.data(), resto.tamanho, resto.id);
      emVoo.clear();
      pedido = p.inicio + static_cast<std::uint64_t>(n);
      sftp_seek64(f, pedido);
    }
    pedirMais();
  }
  return bytes;
}

std::vector<EntradaSftp> listarNoLaco(CanalSftpNoLaco& c, const std::string& caminho) {
  exigirAberto(c);
  sftp_dir d = sftp_opendir(c.sftp, caminho.c_str());
  if (!d) falhaSftp(c, "não abri a pasta", caminho);
  std::vector<EntradaSftp> r;
  while (sftp_attributes a = sftp_readdir(c.sftp, d)) {
    r.push_back({a->name ? a->name : "", atributosDe(a)});
    sftp_attributes_free(a);
  }
  const bool completo = sftp_dir_eof(d);
  sftp_closedir(d);
  if (!completo) falhaSftp(c, "não li a pasta", caminho);
  return r;
}

void gravarNoLaco(CanalSftpNoLaco& c, const std::string& caminho, const std::vector<std::uint8_t>& bytes,
                  std::optional<int> modo) {
  exigirAberto(c);
  const auto barra = caminho.rfind('/');
  const std::string pasta = barra == std::string::npos ? "" : caminho.substr(0, barra + 1);
  const std::string nome = barra == std::string::npos ? caminho : caminho.substr(barra + 1);
  gchar* sufixo = g_uuid_string_random();
  const std::string temporario = pasta + "." + nome + "." + sufixo + ".tmp";
  g_free(sufixo);
  // SFTP always sends a mode on open; 0644 is what servers give by default.
  sftp_file f = sftp_open(c.sftp, temporario.c_str(), O_WRONLY | O_CREAT | O_TRUNC, modo ? *modo : 0644);
  if (!f) falhaSftp(c, "não criei", temporario);
  std::size_t feito = 0;
  while (feito < bytes.size()) {
    const auto n = sftp_write(f, bytes.data() + feito, std::min<std::size_t>(bytes.size() - feito, kPedacoSftp));
    if (n <= 0) {
      sftp_close(f);
      sftp_unlink(c.sftp, temporario.c_str());
      falhaSftp(c, "não gravei", caminho);
    }
    feito += static_cast<std::size_t>(n);
  }
  if (sftp_close(f) != SSH_OK) {
    sftp_unlink(c.sftp, temporario.c_str());
    falhaSftp(c, "não gravei", caminho);
  }
  if (modo) sftp_chmod(c.sftp, temporario.c_str(), static_cast<mode_t>(*modo));
  if (sftp_rename(c.sftp, temporario.c_str(), caminho.c_str()) != SSH_OK) {
    // A server without atomic rename refuses an existing target.
    sftp_unlink(c.sftp, caminho.c_str());
    if (sftp_rename(c.sftp, temporario.c_str(), caminho.c_str()) != SSH_OK) {
      sftp_unlink(c.sftp, temporario.c_str());
      falhaSftp(c, "não troquei", caminho);
    }
  }
}

void criarExclusivoNoLaco(CanalSftpNoLaco& c, const std::string& caminho, const std::vector<std::uint8_t>& bytes,
                          std::optional<int> modo) {
  exigirAberto(c);
  sftp_file f = sftp_open(c.sftp, caminho.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, modo ? *modo : 0644);
  if (!f) falhaSftp(c, "não criei", caminho);
  bool ok = true;
  std::size_t feito = 0;
  while (ok && feito < bytes.size()) {
    const auto n = sftp_write(f, bytes.data() + feito, std::min<std::size_t>(bytes.size() - feito, kPedacoSftp));
    if (n <= 0) ok = false;
    else feito += static_cast<std::size_t>(n);
  }
  // The server applies its umask to the mode given on open.
  if (ok && modo) ok = sftp_chmod(c.sftp, caminho.c_str(), static_cast<mode_t>(*modo)) == SSH_OK;
  if (sftp_close(f) != SSH_OK) ok = false;
  if (!ok) falhaSftp(c, "não gravei", caminho);
}

void renomearNoLaco(CanalSftpNoLaco& c, const std::string& de, const std::string& para) {
  exigirAberto(c);
  if (sftp_rename(c.sftp, de.c_str(), para.c_str()) == SSH_OK) return;
  sftp_attributes a = sftp_lstat(c.sftp, para.c_str());
  if (!a) falhaSftp(c, "não troquei", para);
  sftp_attributes_free(a);
  // A plain SFTP rename refuses an existing target: the old file steps
  // aside first and comes back when the new one cannot take its place.
  const std::string deLado = de + ".antigo";
  if (sftp_rename(c.sftp, para.c_str(), deLado.c_str()) != SSH_OK) falhaSftp(c, "não troquei", para);
  if (sftp_rename(c.sftp, de.c_str(), para.c_str()) != SSH_OK) {
    sftp_rename(c.sftp, deLado.c_str(), para.c_str());
    falhaSftp(c, "não troquei", para);
  }
  sftp_unlink(c.sftp, deLado.c_str());
}

void criarPastaNoLaco(CanalSftpNoLaco& c, const std::string& caminho) {
  exigirAberto(c);
  if (sftp_mkdir(c.sftp, caminho.c_str(), 0777) != SSH_OK) falhaSftp(c, "não criei a pasta", caminho);
}

// Plain SFTP v3 rename: the server refuses a destination that exists.
void moverSemSubstituirNoLaco(CanalSftpNoLaco& c, const std::string& de, const std::string& para) {
  exigirAberto(c);
  if (sftp_rename(c.sftp, de.c_str(), para.c_str()) != SSH_OK) falhaSftp(c, "não movi", de);
}

void removerNoLaco(CanalSftpNoLaco& c, const std::string& caminho) {
  exigirAberto(c);
  if (sftp_unlink(c.sftp, caminho.c_str()) == SSH_OK) return;
  sftp_attributes a = sftp_lstat(c.sftp, caminho.c_str());
  const bool pasta = a && a->type == SSH_FILEXFER_TYPE_DIRECTORY;
  if (a) sftp_attributes_free(a);
  if (pasta && sftp_rmdir(c.sftp, caminho.c_str()) == SSH_OK) return;
  falhaSftp(c, "não removi", caminho);
}

class SftpLibssh : public ClienteSftp {
public:
  SftpLibssh(std::shared_ptr<Sessao> sessao, std::shared_ptr<CanalSftpNoLaco> canal)
      : sessao_(std::move(sessao)), canal_(std::move(canal)) {}
  ~SftpLibssh() override { fechar(); }

  base::Tarefa<AtributosSftp> atributosSemSeguir(std::string caminho) override {
    return emSftp(sessao_, [c = canal_, caminho] {
      exigirAberto(*c);
      sftp_attributes a = sftp_lstat(c->sftp, caminho.c_str());
      if (!a) falhaSftp(*c, "não achei", caminho);
      auto r = atributosDe(a);
      sftp_attributes_free(a);
      return r;
    });
  }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string caminho, std::size_t maximo) override {
    return emSftp(sessao_, [c = canal_, caminho, maximo] { return lerNoLaco(*c, caminho, maximo); });
  }
  base::Tarefa<LeituraSftp> lerSeRegular(std::string caminho, std::size_t maximo,
                                         std::uint64_t tamanhoMaximo) override {
    return emSftp(sessao_, [c = canal_, caminho, maximo, tamanhoMaximo] {
      LeituraSftp r;
      r.bytes = lerNoLaco(*c, caminho, maximo, &r.atributos, tamanhoMaximo);
      return r;
    });
  }
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string caminho) override {
    return emSftp(sessao_, [c = canal_, caminho] { return listarNoLaco(*c, caminho); });
  }
  base::Tarefa<void> gravar(std::string caminho, std::vector<std::uint8_t> bytes, std::optional<int> modo) override {
    auto dados = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    return emSftp(sessao_, [c = canal_, caminho, dados, modo] { gravarNoLaco(*c, caminho, *dados, modo); });
  }
  base::Tarefa<void> remover(std::string caminho) override {
    return emSftp(sessao_, [c = canal_, caminho] { removerNoLaco(*c, caminho); });
  }
  base::Tarefa<void> criarExclusivo(std::string caminho, std::vector<std::uint8_t> bytes,
                                    std::optional<int> modo) override {
    auto dados = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    return emSftp(sessao_, [c = canal_, caminho, dados, modo] { criarExclusivoNoLaco(*c, caminho, *dados, modo); });
  }
  base::Tarefa<void> renomear(std::string de, std::string para) override {
    return emSftp(sessao_, [c = canal_, de, para] { renomearNoLaco(*c, de, para); });
  }
  base::Tarefa<void> criarPasta(std::string caminho) override {
    return emSftp(sessao_, [c = canal_, caminho] { criarPastaNoLaco(*c, caminho); });
  }
  base::Tarefa<void> moverSemSubstituir(std::string de, std::string para) override {
    return emSftp(sessao_, [c = canal_, de, para] { moverSemSubstituirNoLaco(*c, de, para); });
  }
  base::Tarefa<std::string> absoluto(std::string caminho) override {
    return emSftp(sessao_, [c = canal_, caminho] {
      exigirAberto(*c);
      char* r = sftp_canonicalize_path(c->sftp, caminho.c_str());
      if (!r) falhaSftp(*c, "não achei", caminho);
      std::string texto(r);
      ssh_string_free_char(r);
      return texto;
    });
  }
  void fechar() override {
    if (fechado_) return;
    fechado_ = true;
    sessao_->nucleo().pedir([c = canal_] { c->soltar(); });
  }

private:
  // The coroutine keeps the session, so closing the object meanwhile is safe.
  template <typename F>
  static auto emSftp(std::shared_ptr<Sessao> sessao, F fn) -> base::Tarefa<std::invoke_result_t<F&>> {
    auto pedido = sessao->executar(std::move(fn));
    co_return co_await std::move(pedido);
  }

  std::shared_ptr<Sessao> sessao_;
  std::shared_ptr<CanalSftpNoLaco> canal_;
  bool fechado_ = false;
};

} // namespace

base::Tarefa<std::unique_ptr<ClienteSftp>> abrirSftpComLibssh(ClienteSsh& cliente) {
  auto sessao = libssh::sessaoDe(cliente);
  if (!sessao) throw std::runtime_error("esta conexão não abre SFTP");
  if (!cliente.aberto()) throw std::runtime_error("a conexão SSH está fechada");
  auto abertura = sessao->executar([n = sessao->compartilhado()] {
    if (!n->conectada) throw std::runtime_error("a conexão SSH está fechada");
    auto c = std::make_shared<CanalSftpNoLaco>();
    c->nucleo = n;
    c->sftp = sftp_new(n->sessao);
    if (!c->sftp) throw std::runtime_error("não abri o canal SFTP: " + std::string(ssh_get_error(n->sessao)));
    if (sftp_init(c->sftp) != SSH_OK) {
      const std::string e = ssh_get_error(n->sessao);
      c->soltar();
      throw std::runtime_error("não abri o canal SFTP: " + e);
    }
    return c;
  });
  auto canal = co_await std::move(abertura);
  co_return std::make_unique<SftpLibssh>(std::move(sessao), std::move(canal));
}

} // namespace zerezi
