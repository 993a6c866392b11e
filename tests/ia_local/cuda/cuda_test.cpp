// The engine's CUDA build end to end: real tar.gz archives holding the
// stand-in engine, served by nginx at the release path, checked by digest,
// unpacked by tar into the engine's CUDA folder in place of the old one, and
// the engine restarted from there.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_cuda.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/raizes_de_confianca.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/servidor_nginx_de_teste.hpp"
#include "tests/fakes/llama_server_falso.hpp"
#include "tests/ia_local/servico/servico_falso.hpp"

using namespace std::chrono_literals;

namespace cuda_teste {

using namespace servico_teste;

constexpr const char* kRelease = "/ggml-org/llama.cpp/releases/download/b11696/";
constexpr const char* kMotor = "llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz";
constexpr const char* kCudart = "cudart-llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz";

std::string sha256sum(const std::string& arquivo) {
  FILE* p = ::popen(("sha256sum '" + arquivo + "'").c_str(), "r");
  char buf[65] = {};
  const std::size_t n = std::fread(buf, 1, 64, p);
  ::pclose(p);
  return std::string(buf, n);
}

void rodar(const std::string& comando) {
  ASSERT_EQ(std::system(comando.c_str()), 0) << comando;
}

// The engine as the application makes it, with no executable forced, so the
// CUDA folder's one is what it finds.
struct ComCuda : Servico {
  std::string modelos = pasta.caminho + "/modelos";
  std::string modelo = modelos + "/qwen-teste-q4_k_m.gguf";

  ComCuda() {
    g_unsetenv("ZEREZI_LLAMA_SERVER");
    fs::create_directories(modelos);
    teste::escreverArquivo(modelo, gguf(8192));
    fakes::escreverRoteiroDoLlama(modelo, R"({"carga_ms": 100})");
    ia.fabricaDoMotor = [] {
      MotorLocal::Opcoes o;
      o.portaPreferida = 0;
      o.passoDaCarga = 50ms;
      o.prazoDeCarga = 20s;
      o.esperaDoTerm = 2s;
      o.esperaDoKill = 2s;
      return std::make_unique<MotorLocal>(std::move(o));
    };
    ia.passoDaEsperaDoMotor = 20ms;
    base::rodar(ia.iniciar(pasta.caminho));
    ia.config().pastaDeModelos = modelos;
  }
  ~ComCuda() { base::rodar(ia.encerrar()); }

  std::string pastaCuda() const { return pastaDaIa() + "/motor-cuda"; }
  std::shared_ptr<Download> download() { return ia.baixadorCuda().porId(motor_cuda::kIdDoDownload); }
  // Until the download is over and whatever its end started has run.
  void esperarFim() {
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          auto d = download();
          return (!d || d->estado == EstadoDoDownload::concluido || d->estado == EstadoDoDownload::erro) &&
                 !ia.baixadorCuda().ocupado;
        },
        30s));
    teste::esvaziar(std::chrono::milliseconds(3000));
  }
};

class MotorCuda : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (teste::ServidorNginxDeTeste::indisponivel()) return;
    nginx_ = new teste::ServidorNginxDeTeste("    access_log logs/acessos.log;\n");
    gchar* p = g_dir_make_tmp("pacotes-cuda-XXXXXX", nullptr);
    obra_ = new std::string(p);
    g_free(p);
  }
  static void TearDownTestSuite() {
    delete nginx_;
    nginx_ = nullptr;
    std::error_code e;
    if (obra_) fs::remove_all(*obra_, e);
    delete obra_;
    obra_ = nullptr;
    ia_local::refazerContextoTlsIaLocal("", "");
  }
  void SetUp() override {
    if (auto motivo = teste::ServidorNginxDeTeste::indisponivel()) GTEST_SKIP() << *motivo;
    ia_local::refazerContextoTlsIaLocal("", teste::lerArquivo(nginx_->pasta() + "/cert.pem"));
    g_setenv("ZEREZI_GITHUB_URL", nginx_->endereco("/").c_str(), TRUE);
  }
  void TearDown() override { g_unsetenv("ZEREZI_GITHUB_URL"); }

  // Builds `nome` from a folder laid out by `montar`, serves it at the
  // release path and answers its package entry.
  static PacoteDoMotor servirPacote(const std::string& nome, const std::function<void(const std::string&)>& montar) {
    const std::string fonte = *obra_ + "/" + nome + ".d";
    std::error_code e;
    fs::remove_all(fonte, e);
    fs::create_directories(fonte);
    montar(fonte);
    const std::string arquivo = *obra_ + "/" + nome;
    rodar("tar -czf '" + arquivo + "' -C '" + fonte + "' .");
    const std::string bytes = teste::lerArquivo(arquivo);
    nginx_->servir(std::string(kRelease) + nome, bytes);
    return {nome, static_cast<std::int64_t>(bytes.size()), sha256sum(arquivo)};
  }
  static std::vector<PacoteDoMotor> pacotesBons() {
    return {servirPacote(kMotor,
                         [](const std::string& f) {
                           const std::string topo = f + "/llama-b11696";
                           fs::create_directories(topo + "/lib");
                           fs::copy_file(fakes::caminhoDoLlamaServer(), topo + "/llama-server");
                           teste::escreverArquivo(topo + "/lib/libggml-cuda.so", "cuda");
                         }),
            servirPacote(kCudart, [](const std::string& f) {
              teste::escreverArquivo(f + "/libcudart.so.12", "cudart");
            })};
  }
  static std::vector<std::string> pedidos() {
    std::vector<std::string> r;
    std::ifstream f(nginx_->pasta() + "/logs/acessos.log");
    for (std::string linha; std::getline(f, linha);)
      if (linha.find(kRelease) != std::string::npos) r.push_back(linha);
    return r;
  }

  static teste::ServidorNginxDeTeste* nginx_;
  static std::string* obra_;
};
teste::ServidorNginxDeTeste* MotorCuda::nginx_ = nullptr;
std::string* MotorCuda::obra_ = nullptr;

TEST_F(MotorCuda, InstallsFlatIntoTheCudaFolderAndRestartsTheEngineFromIt) {
  ComCuda s;
  s.ia.pacotesCuda = pacotesBons();
  ASSERT_TRUE(s.ia.cudaDisponivel());
  EXPECT_FALSE(base::rodar(s.ia.cudaInstalado()));
  // A stale archive of the right size counts only if its digest matches.
  const std::string pacotes = s.pastaDaIa() + "/cuda-pacotes/cuda";
  fs::create_directories(pacotes);
  teste::escreverArquivo(pacotes + "/" + kMotor, std::string(static_cast<std::size_t>((*s.ia.pacotesCuda)[0].tamanho), 'z'));
  // An engine already running on the built-in build is restarted on the CUDA one.
  s.ia.config().ativo = true;
  s.ia.config().modeloAtivo = s.modelo;
  base::rodar(s.ia.atualizarModelosNoPc());
  const std::size_t antes = pedidos().size();

  s.ia.baixarCuda();
  s.esperarFim();
  ASSERT_EQ(s.download()->estado, EstadoDoDownload::concluido) << s.download()->erro;
  EXPECT_EQ(pedidos().size(), antes + 2);
  ASSERT_TRUE(teste::esperarAte([&] { return s.ia.motor().estado() == EstadoDoMotor::ligado; }, 20s))
      << s.ia.motor().erro() << " / " << s.ia.erroDaInstalacaoCuda();

  for (const char* f : {"llama-server", "lib/libggml-cuda.so", "libcudart.so.12"})
    EXPECT_TRUE(fs::is_regular_file(s.pastaCuda() + "/" + f)) << f;
  EXPECT_FALSE(fs::exists(s.pastaCuda() + "/llama-b11696"));
  EXPECT_FALSE(fs::exists(s.pastaCuda() + ".novo"));
  EXPECT_TRUE(base::rodar(s.ia.cudaInstalado()));
  EXPECT_TRUE(s.ia.config().preferirCuda);
  EXPECT_EQ(s.ia.erroDaInstalacaoCuda(), "");
  EXPECT_NE(teste::lerArquivo(s.pastaDaIa() + "/config.json").find("\"preferirCuda\": true"), std::string::npos);
  EXPECT_FALSE(fs::exists(pacotes + "/" + kMotor));
  EXPECT_FALSE(fs::exists(pacotes + "/" + kCudart));

  const int pid = std::stoi(teste::lerArquivo(s.pastaDaIa() + "/motor.pid"));
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), fs::path(s.pastaCuda() + "/llama-server"));

  // Asked again after it finished: nothing is fetched or installed again.
  teste::escreverArquivo(s.pastaCuda() + "/marca", "fica");
  s.ia.baixarCuda();
  s.esperarFim();
  EXPECT_EQ(pedidos().size(), antes + 2);
  EXPECT_EQ(teste::lerArquivo(s.pastaCuda() + "/marca"), "fica");
  EXPECT_EQ(s.ia.baixadorCuda().downloads.size(), 1u);
}

TEST_F(MotorCuda, WithLocalAiOffTheInstallOnlySetsThePreference) {
  ComCuda s;
  s.ia.pacotesCuda = pacotesBons();
  s.ia.baixarCuda();
  s.esperarFim();
  ASSERT_TRUE(teste::esperarAte([&] { return s.ia.config().preferirCuda; }, 10s)) << s.ia.erroDaInstalacaoCuda();
  EXPECT_TRUE(base::rodar(s.ia.cudaInstalado()));
  EXPECT_EQ(s.ia.motor().estado(), EstadoDoMotor::desligado);
  const auto achado = base::rodar(s.ia.motor().localizarExecutavel(true));
  ASSERT_TRUE(achado);
  EXPECT_EQ(*achado, s.pastaCuda() + "/llama-server");
}

TEST_F(MotorCuda, PackagesWithoutAWellFormedDigestAreNeitherOfferedNorFetched) {
  ComCuda s;
  const std::string bom(64, 'a');
  struct Caso {
    const char* nome;
    std::vector<PacoteDoMotor> pacotes;
  };
  const std::vector<Caso> casos = {
      {"no packages", {}},
      {"one digest missing", {{kMotor, 10, bom}, {kCudart, 10, ""}}},
      {"a digest too short", {{kMotor, 10, bom.substr(1)}}},
      {"a digest in capitals", {{kMotor, 10, std::string(64, 'A')}}},
      {"a digest that is not hex", {{kMotor, 10, std::string(63, 'a') + "g"}}},
  };
  const std::size_t antes = pedidos().size();
  for (const auto& c : casos) {
    s.ia.pacotesCuda = c.pacotes;
    EXPECT_FALSE(s.ia.cudaDisponivel()) << c.nome;
    s.ia.baixarCuda();
  }
  teste::esvaziar(std::chrono::milliseconds(500));
  EXPECT_TRUE(s.ia.baixadorCuda().downloads.empty());
  EXPECT_EQ(pedidos().size(), antes);

  s.ia.pacotesCuda = std::vector<PacoteDoMotor>{{kMotor, 10, bom}};
  EXPECT_TRUE(s.ia.cudaDisponivel());
  // The published table: offered exactly when it carries its digests.
  s.ia.pacotesCuda.reset();
  const auto& tabela = motor_cuda::pacotesPorPlataforma();
  ASSERT_TRUE(tabela.contains("linux-x64"));
  EXPECT_EQ(s.ia.cudaDisponivel(), motor_cuda::comDigestos(tabela.at("linux-x64")));
}

TEST_F(MotorCuda, AFailedInstallLeavesTheEarlierBuildAsItWas) {
  struct Caso {
    const char* nome;
    std::function<PacoteDoMotor()> pacote;
  };
  const std::vector<Caso> casos = {
      {"not an archive",
       [] {
         const std::string nome = "quebrado.tar.gz";
         nginx_->servir(std::string(kRelease) + nome, std::string(4096, 'q'));
         const std::string local = *obra_ + "/" + nome;
         teste::escreverArquivo(local, std::string(4096, 'q'));
         return PacoteDoMotor{nome, 4096, sha256sum(local)};
       }},
      {"no engine inside", [] {
         return servirPacote("sem-motor.tar.gz", [](const std::string& f) {
           fs::create_directories(f + "/outro");
           teste::escreverArquivo(f + "/outro/llama-server", "dentro de outra pasta");
         });
       }}};
  for (const auto& c : casos) {
    ComCuda s;
    fs::create_directories(s.pastaCuda());
    teste::escreverArquivo(s.pastaCuda() + "/llama-server", "antigo");
    s.ia.pacotesCuda = std::vector<PacoteDoMotor>{c.pacote()};
    s.ia.baixarCuda();
    s.esperarFim();
    ASSERT_TRUE(teste::esperarAte([&] { return !s.ia.erroDaInstalacaoCuda().empty(); }, 10s)) << c.nome;
    EXPECT_EQ(s.ia.erroDaInstalacaoCuda().rfind("Não consegui instalar a aceleração CUDA: ", 0), 0u)
        << c.nome << ": " << s.ia.erroDaInstalacaoCuda();
    EXPECT_EQ(teste::lerArquivo(s.pastaCuda() + "/llama-server"), "antigo") << c.nome;
    EXPECT_EQ(std::distance(fs::directory_iterator(s.pastaCuda()), fs::directory_iterator()), 1) << c.nome;
    EXPECT_FALSE(fs::exists(s.pastaCuda() + ".novo")) << c.nome;
    EXPECT_FALSE(s.ia.config().preferirCuda) << c.nome;
    // Forgotten, so that asking again tries the install again.
    EXPECT_FALSE(s.download()) << c.nome;
  }
}

} // namespace cuda_teste
