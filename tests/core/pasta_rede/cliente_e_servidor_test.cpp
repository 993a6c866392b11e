// The client of this computer talking to its own server over loopback: what
// one device shares is what the other reads, writes and is refused.
#include <filesystem>
#include <algorithm>
#include <string>
#include <vector>

#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/metricas_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"

using namespace zerezi;
using teste::ServidorDePastaTeste;
namespace fs = std::filesystem;

namespace {

std::string textoDoPar(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }
std::vector<std::uint8_t> bytesDoPar(const std::string& s) { return {s.begin(), s.end()}; }

template <typename T>
std::string falhaDoPar(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const ErroDePasta& e) {
    return "ErroDePasta: " + e.mensagem();
  } catch (const LimiteDeLeituraDaPasta&) {
    return "limite";
  } catch (const std::exception& e) {
    return e.what();
  }
  return "ok";
}

struct ClienteEServidor : ServidorDePastaTeste {
  int portaAntes = 0;
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    portaAntes = ClienteDePasta::portaDeProcura();
    ClienteDePasta::portaDeProcura() = servidor().portaDeProcura;
  }
  void TearDown() override {
    ClienteDePasta::portaDeProcura() = portaAntes;
    ServidorDePastaTeste::TearDown();
  }
  std::unique_ptr<ClienteDePasta> parearComOCodigo() {
    auto p = base::rodar(ClienteDePasta::parear(servidor().codigo(), "127.0.0.1", servidor().porta()));
    EXPECT_EQ(p.pasta, "compartilhada");
    EXPECT_EQ(p.raiz, servidor().raiz());
    return std::move(p.cliente);
  }
};

TEST_F(ClienteEServidor, TheSharedFolderIsFoundPairedAndWorkedOn) {
  ligar();
  const auto achados = base::rodar(ClienteDePasta::procurar());
  bool achou = false;
  for (const auto& a : achados) achou = achou || a.porta == servidor().porta();
  EXPECT_TRUE(achou) << "the loopback probe found " << achados.size() << " devices";

  auto cliente = parearComOCodigo();
  ASSERT_TRUE(cliente);
  base::rodar(cliente->criarPasta("src"));
  base::rodar(cliente->gravarBytes("src/a.txt", bytesDoPar("um\ndois\n")));
  EXPECT_EQ(teste::lerArquivo(compartilhada + "/src/a.txt"), "um\ndois\n");
  EXPECT_EQ(textoDoPar(base::rodar(cliente->lerBytes("src/a.txt"))), "um\ndois\n");
  EXPECT_TRUE(base::rodar(cliente->existe("src/a.txt")));
  EXPECT_FALSE(base::rodar(cliente->existe("src/b.txt")));
  EXPECT_FALSE(base::rodar(cliente->lerBytesSeExistir("src/b.txt")).has_value());

  base::rodar(cliente->mover("src/a.txt", "src/b.txt"));
  const auto itens = base::rodar(cliente->listar("src"));
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_EQ(itens[0].nome, "b.txt");
  EXPECT_FALSE(itens[0].pasta);

  OpcoesDeLeituraDaPasta curto;
  curto.maxBytes = 3;
  EXPECT_EQ(falhaDoPar(cliente->lerBytes("src/b.txt", curto)), "limite");

  base::rodar(cliente->remover("src/b.txt"));
  EXPECT_FALSE(fs::exists(compartilhada + "/src/b.txt"));
}

TEST_F(ClienteEServidor, AWrongCodeAndALinkOutOfTheShareAreRefusedInThePersonsWords) {
  const std::string codigo = ligar();
  const std::string errado = codigo == "123456" ? "654321" : "123456";
  EXPECT_NE(falhaDoPar(ClienteDePasta::parear(errado, "127.0.0.1", servidor().porta())).rfind("ErroDePasta: ", 0),
            std::string::npos);

  fs::create_directory_symlink(fora, compartilhada + "/saida");
  fs::create_symlink(fora + "/segredo.txt", compartilhada + "/segredo.txt");
  auto cliente = parearComOCodigo();
  ASSERT_TRUE(cliente);
  for (std::string caminho : {"saida/segredo.txt", "segredo.txt", "../fora/segredo.txt"}) {
    EXPECT_NE(falhaDoPar(cliente->lerBytes(caminho)).rfind("ErroDePasta: ", 0), std::string::npos) << caminho;
    EXPECT_NE(falhaDoPar(cliente->gravarBytes(caminho, bytesDoPar("trocado"))).rfind("ErroDePasta: ", 0), std::string::npos)
        << caminho;
    EXPECT_NE(falhaDoPar(cliente->remover(caminho)), "ok") << caminho;
  }
  EXPECT_NE(falhaDoPar(cliente->listar("saida")), "ok");
  EXPECT_EQ(teste::lerArquivo(fora + "/segredo.txt"), "de fora");

  // Stopping the share ends the key.
  servidor().desligar();
  EXPECT_NE(falhaDoPar(cliente->listar("")), "ok");
}

} // namespace

namespace {

TEST_F(ClienteEServidor, TheMetricsOfASharedFolderAreThoseCollectedOnTheSharingDevice) {
  ligar();
  auto cliente = parearComOCodigo();
  ASSERT_TRUE(cliente);
  teste::escreverArquivo(compartilhada + "/a.txt", std::string(300, 'a'));
  fs::create_directories(compartilhada + "/src");
  teste::escreverArquivo(compartilhada + "/src/b.txt", std::string(200, 'b'));
  // A link out of the share is neither followed nor counted.
  fs::create_directory_symlink(fora, compartilhada + "/fora");

  auto pelaRede = base::rodar(cliente->metricas("."));
  auto aqui = base::rodar(coletarMetricasProjetoLocal(compartilhada));
  EXPECT_EQ(pelaRede.arquivos, 2);
  EXPECT_EQ(pelaRede.bytes, 500);
  // Free space moves with the other work on the disk.
  ASSERT_TRUE(pelaRede.bytesLivres);
  pelaRede.bytesLivres.reset();
  aqui.bytesLivres.reset();
  EXPECT_EQ(pelaRede.toMap(), aqui.toMap());
  EXPECT_EQ(base::rodar(cliente->metricas("src")).arquivos, 1);
  EXPECT_EQ(falhaDoPar(cliente->metricas("../fora")), "ErroDePasta: Esse caminho está fora da pasta compartilhada.");
}

TEST_F(ClienteEServidor, MentionsOfALanFolderAreReadAndMappedThroughTheReferenceOperations) {
  Permissoes::instance().aoPerguntar = [](Capacidade, std::string) -> base::Tarefa<bool> { co_return true; };
  std::filesystem::create_directories(compartilhada + "/src");
  teste::escreverArquivo(compartilhada + "/src/a.txt", "conteudo de a");
  teste::escreverArquivo(compartilhada + "/.env", "SEGREDO=1");
  fs::create_symlink(fora + "/segredo.txt", compartilhada + "/src/saida.txt");
  ligar();
  auto par = base::rodar(ClienteDePasta::parear(servidor().codigo(), "127.0.0.1", servidor().porta()));
  Projeto projeto;
  projeto.nome = "compartilhada-do-par";
  projeto.caminho = par.raiz;
  projeto.onde = OndeMora::rede;
  projeto.host = "127.0.0.1";
  projeto.porta = servidor().porta();
  projeto.ficha = par.cliente->chave();

  EXPECT_EQ(base::rodar(MencoesDoProjeto::ler(projeto, "", "src/a.txt")), "conteudo de a");
  for (std::string refused : {".env", "src/saida.txt", "../fora/segredo.txt"})
    EXPECT_NE(falhaDoPar(MencoesDoProjeto::ler(projeto, "", refused)), "ok") << refused;

  const auto mapa = base::rodar(MencoesDoProjeto::mapear(projeto, "", false));
  ASSERT_TRUE(mapa.has_value());
  std::vector<std::string> caminhos;
  for (const auto& a : mapa->arquivos) caminhos.push_back(a.caminho);
  EXPECT_NE(std::find(caminhos.begin(), caminhos.end(), "src/a.txt"), caminhos.end());
  EXPECT_EQ(std::find(caminhos.begin(), caminhos.end(), ".env"), caminhos.end());

  // Without its key the folder is out of reach, not an error.
  projeto.ficha.clear();
  EXPECT_EQ(falhaDoPar(MencoesDoProjeto::ler(projeto, "", "src/a.txt")).find("ok"), std::string::npos);
  EXPECT_FALSE(base::rodar(MencoesDoProjeto::mapear(projeto, "", false)).has_value());
  PastasEmRede::instance().fechar("compartilhada-do-par");
  Permissoes::instance().aoPerguntar = {};
}

} // namespace
