#include "core/terminal/cliente_libssh.hpp"

#include <glib.h>

#include <optional>
#include <string>

#include "base/biblioteca_dinamica.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/terminal/terminal.hpp"
#include "ssh_libssh/entrada_ssh.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kPluginSsh = "libzerezi_ssh.so";

// Opened once per process and never closed: its connections live on.
const ZereziSsh* pluginSsh() {
  static const ZereziSsh* tabela = []() -> const ZereziSsh* {
    const std::optional<std::string> pasta = base::pastaDaBibliotecaDe(reinterpret_cast<const void*>(&pluginSsh));
    if (!pasta) return nullptr;
    const std::string caminho = *pasta + "/" + kPluginSsh;
    void* lib = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      g_message("[terminal] SSH plug-in not loaded: %s", dlerror());
      return nullptr;
    }
    auto entrada = reinterpret_cast<ZereziSshEntrada>(dlsym(lib, "zerezi_ssh_entrada"));
    const ZereziSsh* achada = entrada ? entrada(ZEREZI_SSH_VERSAO) : nullptr;
    if (!achada) g_message("[terminal] SSH plug-in %s has no matching entry", caminho.c_str());
    return achada;
  }();
  return tabela;
}

const ZereziSsh& pluginSshOuFalha() {
  const ZereziSsh* tabela = pluginSsh();
  if (!tabela) throw ErroSsh(TipoDaFalhaSsh::passageira, t("A conexão SSH ainda não está disponível neste aparelho."));
  return *tabela;
}

base::Tarefa<std::unique_ptr<ClienteSsh>> conectarPeloPlugin(PedidoDeConexaoSsh pedido) {
  const ZereziSsh& ssh = pluginSshOuFalha();
  auto conexao = ssh.conectar(std::move(pedido));
  co_return co_await std::move(conexao);
}

base::Tarefa<std::unique_ptr<ClienteSftp>> abrirSftpPeloPlugin(ClienteSsh& cliente) {
  const ZereziSsh& ssh = pluginSshOuFalha();
  auto abertura = ssh.abrirSftp(cliente);
  co_return co_await std::move(abertura);
}

} // namespace

void instalarClienteLibssh() {
  Terminal::definirAbridor(conectarPeloPlugin);
  CacheSftpDaConversa::instance().abrirCanal = abrirSftpPeloPlugin;
}

} // namespace zerezi
