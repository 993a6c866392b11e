#include "tests/core/memoria_projeto/apoio_memoria_projeto.hpp"

#include <glib.h>

#include <cstdio>
#include <filesystem>

#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/projeto_no_servidor_ssh.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"

namespace zerezi::teste_memoria {

namespace fs = std::filesystem;

std::string nomeDoLugar(const ::testing::TestParamInfo<Lugar>& info) {
  return info.param == Lugar::ssh ? "ssh" : "local";
}

namespace {
base::Tarefa<void> apoioAcompanhar(base::Tarefa<void> tarefa, std::shared_ptr<Acompanhamento> a) {
  try {
    co_await std::move(tarefa);
    a->desfecho = "ok";
  } catch (const std::exception& e) {
    a->desfecho = e.what();
  }
  a->pronto = true;
}
} // namespace

std::shared_ptr<Acompanhamento> acompanhar(base::Tarefa<void> tarefa) {
  auto a = std::make_shared<Acompanhamento>();
  base::disparar(apoioAcompanhar(std::move(tarefa), a), "teste_memoria");
  return a;
}

std::string sha256sum(const std::string& bytes) {
  char* p = g_dir_make_tmp("soma-XXXXXX", nullptr);
  const std::string pasta = p;
  g_free(p);
  teste::escreverArquivo(pasta + "/dados", bytes);
  std::string saida;
  if (FILE* f = ::popen(("sha256sum '" + pasta + "/dados'").c_str(), "r")) {
    char linha[256];
    while (std::fgets(linha, sizeof linha, f)) saida += linha;
    ::pclose(f);
  }
  fs::remove_all(pasta);
  return saida.substr(0, saida.find(' '));
}

void MemoriaNoProjeto::SetUp() {
  ComPermissoes::SetUp();
  definir(Capacidade::arquivos, Permissao::permitir);
  definirRelogioDaMemoria([] { return kAgora; });
  if (ssh()) {
    if (auto porque = ::teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    servidor_ = std::make_unique<::teste::ServidorSshDeTeste>();
    const auto chave = servidor_->novaChave("ed25519");
    PedidoDeConexaoSsh pedido;
    pedido.servidor = Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), chave};
    pedido.chavePrivada = ::teste::lerArquivo(chave);
    pedido.conferirIdentidade = [](std::string, std::string) -> base::Tarefa<bool> { co_return true; };
    instalarClienteLibssh();
    ssh_ = base::rodar(Terminal::abridorSsh()(std::move(pedido)));
    canal_ = base::rodar(CacheSftpDaConversa::instance().abrirCanal(*ssh_));
    base_ = servidor_->pasta();
    raiz_ = base_ + "/repo dela";
    projeto_ = ::teste::projetoNoServidorSsh(*servidor_, "memoria", chave, raiz_);
  } else {
    char* p = g_dir_make_tmp("memoria-projeto-XXXXXX", nullptr);
    base_ = fs::canonical(p).string();
    g_free(p);
    raiz_ = base_ + "/repo dela";
    projeto_.nome = "memoria";
    projeto_.caminho = raiz_;
    projeto_.dono = Projetos::esteAparelho();
  }
  fs::create_directories(raiz_);
  ::teste::saidaDoGit(raiz_, "init -q -b main");
  ::teste::escreverArquivo(raiz_ + "/LEIA.md", "o projeto\n");
}

void MemoriaNoProjeto::TearDown() {
  definirRelogioDaMemoria(nullptr);
  if (canal_) canal_->fechar();
  canal_.reset();
  if (ssh_) ssh_->fechar();
  ssh_.reset();
  if (servidor_) {
    Terminal::definirAbridor(nullptr);
    CacheSftpDaConversa::instance().abrirCanal = nullptr;
    servidor_.reset();
  } else if (!base_.empty()) {
    std::error_code e;
    fs::remove_all(base_, e);
  }
  ComPermissoes::TearDown();
}

std::unique_ptr<MemoriaProjeto> MemoriaNoProjeto::memoria(const std::string& conta) {
  return memoriaDe(projeto_, canal_.get(), conta);
}

std::unique_ptr<MemoriaProjeto> MemoriaNoProjeto::memoriaDe(const Projeto& projeto, ClienteSftp* sftp,
                                                            const std::string& conta) {
  return std::make_unique<MemoriaProjeto>(conta, projeto, sftp, [this] { return valido_; });
}

base::Tarefa<void> MemoriaNoProjeto::escrevendo(std::function<base::Tarefa<void>()> corpo) {
  std::function<void()> validar = [] {};
  auto zona = Permissoes::instance().rodarComEscritaAutorizada(raiz_, corpo, projeto_.identidadeNoCatalogo(), validar);
  co_await std::move(zona);
}

base::Tarefa<void> MemoriaNoProjeto::aplicar(MemoriaProjeto& m, const PropostaMemoriaProjeto& proposta) {
  std::function<base::Tarefa<void>()> corpo = [&m, proposta] { return m.aplicar(proposta); };
  auto escrita = escrevendo(std::move(corpo));
  co_await std::move(escrita);
}

void MemoriaNoProjeto::escrever(const std::string& relativo, const std::string& bytes) const {
  fs::create_directories(fs::path(caminho(relativo)).parent_path());
  ::teste::escreverArquivo(caminho(relativo), bytes);
}

std::optional<std::string> MemoriaNoProjeto::conteudo(const std::string& relativo) const {
  std::error_code e;
  if (!fs::exists(fs::symlink_status(caminho(relativo), e))) return std::nullopt;
  return ::teste::lerArquivo(caminho(relativo));
}

} // namespace zerezi::teste_memoria
