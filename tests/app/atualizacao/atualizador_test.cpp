// The updater against the loopback update host: the signed manifest, the
// package's origin, resumption, limits, the hash and the notices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/desktop/historico_atualizacoes.hpp"
#include "app/desktop/updater.hpp"
#include "llm/transportes/registry.hpp"
#include "tests/app/atualizacao/updater_apontado.hpp"
#include "tests/comum/avisos_gravados.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/atualizacoes_no_servico.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::UpdateFase;
using zerezi::Updater;

constexpr const char* kPacoteNoHost = "varnoque-zu-linux-x64.tar.gz";

std::string bytesDoPacoteDeTeste(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  return s;
}

class AtualizadorNoHost : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    host = std::make_unique<fakes::AtualizacoesNoServico>();
    apontado.emplace(*host);
    zerezi::registry::guardarVersao({"1.0.0", "100"});
    zerar();
    pacote = bytesDoPacoteDeTeste(300 * 1024);
    url = host->publicarPacote(kPacoteNoHost, pacote);
    publicar(101);
  }
  void TearDown() override {
    zerar();
    u.store = nullptr;
    apontado.reset();
    host.reset();
    teste::EstadoTeste::TearDown();
  }

  void zerar() {
    u.pararDeVigiar();
    u.fase = UpdateFase::parado;
    u.info.reset();
    u.erro.reset();
    u.arquivoPronto.reset();
    u.dispensado = u.esperandoDecisao = u.trocaNaoAplicada = u.aguardandoOcioso = false;
    u.versaoDaTrocaFalha.reset();
    u.trocaConferida = false;
    u.buildDisponivel.reset();
    u.recusado.reset();
    u.sha256DoPronto.reset();
    u.temTrabalho = nullptr;
    u.store = store.get();
    u.limiteDeParada = std::chrono::seconds(60);
    u.prazoDoDownload = std::chrono::hours(4);
    u.espacoLivre = [this](std::string pasta) -> base::Tarefa<std::optional<std::int64_t>> {
      pastasMedidas.push_back(pasta);
      co_return livre;
    };
  }

  void publicar(std::int64_t versao, json extra = json::object()) {
    json m{{"version_code", versao},
           {"version_name", "v" + std::to_string(versao)},
           {"url", url},
           {"sha256", fakes::AtualizacoesNoServico::sha256(pacote)},
           {"tamanho", static_cast<std::int64_t>(pacote.size())}};
    m.update(extra);
    host->publicar(m.dump());
  }

  void verificar(bool forcado = false) { base::rodar(u.verificarEBaixar(forcado)); }
  std::string destino(std::int64_t versao = 101) const {
    return pastaDosPacotes() + "/varnoque-zu-" + std::to_string(versao) + ".tar.gz";
  }
  std::string lerArquivo(const std::string& caminho) const {
    std::ifstream in(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void gravar(const std::string& caminho, const std::string& bytes) {
    fs::create_directories(fs::path(caminho).parent_path());
    std::ofstream(caminho, std::ios::binary) << bytes;
  }
  std::string pastaDosPacotes() const { return pastaDoApp() + "/atualizacoes"; }
  std::string erroAtual() const { return u.erro.value_or(""); }

  Updater& u = Updater::instance();
  std::unique_ptr<fakes::AtualizacoesNoServico> host;
  std::optional<teste::UpdaterApontado> apontado;
  std::string pacote, url;
  std::optional<std::int64_t> livre = std::int64_t{1} << 40;
  std::vector<std::string> pastasMedidas;
};

TEST_F(AtualizadorNoHost, OnlyASignedManifestFromTheUpdateHostLeadsToAVerifiedPackage) {
  const std::string porta = host->endereco().substr(host->endereco().rfind(':'));
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    UpdateFase fase;
    const char* erro; // part of the error text; empty for none
    int pedidosDoPacote;
  } casos[] = {
      {"newer", [] {}, UpdateFase::pronto, "", 1},
      {"same version", [this] { publicar(100); }, UpdateFase::parado, "", 0},
      {"unsigned", [this] { host->assinatura = fakes::AtualizacoesNoServico::Assinatura::nenhuma; }, UpdateFase::erro,
       "assinatura válida", 0},
      {"wrong key", [this] { host->assinatura = fakes::AtualizacoesNoServico::Assinatura::outraChave; },
       UpdateFase::erro, "assinatura válida", 0},
      {"altered byte", [this] { host->assinatura = fakes::AtualizacoesNoServico::Assinatura::umByteTrocado; },
       UpdateFase::erro, "assinatura válida", 0},
      {"no key in this build", [this] { u.ancoras.chave = " "; }, UpdateFase::erro,
       "assinatura válida", 0},
      {"another host",
       [&] {
         publicar(101, {{"url", "https://localhost" + porta + "/dl/x/" + kPacoteNoHost}});
       },
       UpdateFase::erro, "não vem do servidor", 0},
      {"plain http",
       [&] {
         publicar(101, {{"url", "http://127.0.0.1" + porta + "/dl/x/" + kPacoteNoHost}});
       },
       UpdateFase::erro, "não vem do servidor", 0},
      {"redirect away", [&] { host->redirecionarPara = "https://localhost" + porta + "/" + kPacoteNoHost; },
       UpdateFase::erro, "não vem do servidor", 1},
      {"manifest status", [this] { host->statusDoManifesto = 503; }, UpdateFase::erro, "manifesto respondeu 503", 0},
      {"package status", [this] { host->statusDoPacote = 500; }, UpdateFase::erro, "download HTTP 500", 1},
      {"bad hash",
       [this] {
         publicar(101, {{"sha256", std::string(64, 'a')}});
       },
       UpdateFase::erro, "não confere com a assinatura publicada", 1},
      {"no hash",
       [this] {
         publicar(101, {{"sha256", ""}});
       },
       UpdateFase::erro, "não confere", 1},
      {"more than the signed size", [this] { host->bytesAMais = 5; }, UpdateFase::erro, "passou do tamanho publicado",
       1},
      {"no room", [this] { livre = 1000; }, UpdateFase::erro, "Pouco espaço para atualizar. Há 1000 B livres", 0},
      {"no size",
       [this] {
         publicar(101, {{"tamanho", nullptr}});
       },
       UpdateFase::erro, "as informações desta atualização estão incompletas", 0},
      {"size zero",
       [this] {
         publicar(101, {{"tamanho", 0}});
       },
       UpdateFase::erro, "as informações desta atualização estão incompletas", 0},
      {"no tar.gz in the manifest",
       [this] {
         publicar(101, {{"url", url + ".zip"}});
       },
       UpdateFase::erro, "não traz o pacote do Linux", 0},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerar();
    host->assinatura = fakes::AtualizacoesNoServico::Assinatura::certa;
    host->statusDoManifesto = host->statusDoPacote = 200;
    host->redirecionarPara.reset();
    host->bytesAMais = 0;
    livre = std::int64_t{1} << 40;
    u.ancoras.chave = host->chavePublica();
    std::error_code ec;
    fs::remove(destino(), ec);
    fs::remove(destino() + ".parcial", ec);
    publicar(101);
    c.preparar();
    const int antes = host->pedidosDe(kPacoteNoHost);
    verificar();
    EXPECT_EQ(u.fase, c.fase) << erroAtual();
    if (*c.erro) {
      EXPECT_NE(erroAtual().find(c.erro), std::string::npos) << erroAtual();
    } else {
      EXPECT_FALSE(u.erro) << erroAtual();
    }
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost) - antes, c.pedidosDoPacote);
    if (c.fase == UpdateFase::pronto) {
      EXPECT_EQ(u.arquivoPronto, destino());
      EXPECT_EQ(lerArquivo(destino()), pacote);
    } else {
      EXPECT_FALSE(fs::exists(destino()));
      // Nothing the host was not trusted for stays on disk.
      if (c.pedidosDoPacote > 0 && std::string(c.erro) != "download HTTP 500") {
        EXPECT_FALSE(fs::exists(destino() + ".parcial"));
      }
    }
  }
}

// A package refused once it came (past its signed size, or another digest)
// is removed, never outgrows its size on disk, and is not fetched again by
// the poll's checks; the person's own retry fetches it.
TEST_F(AtualizadorNoHost, ARefusedDownloadIsNotFetchedAgainUntilThePersonAsks) {
  struct Caso {
    const char* nome;
    std::function<void()> estragar, consertar;
    const char* erro;
  } casos[] = {
      {"past the signed size", [this] { host->bytesAMais = 8 << 20; }, [this] { host->bytesAMais = 0; },
       "passou do tamanho publicado"},
      {"another digest",
       [this] {
         std::string outro = pacote;
         outro[1000] ^= 1;
         host->publicarPacote(kPacoteNoHost, outro);
       },
       [this] { host->publicarPacote(kPacoteNoHost, pacote); }, "não confere com a assinatura publicada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerar();
    std::error_code ec;
    fs::remove(destino(), ec);
    c.estragar();
    std::int64_t maior = 0;
    const auto parar = u.ouvir([&] { maior = std::max(maior, u.baixado); });
    verificar();
    parar();
    EXPECT_EQ(u.fase, UpdateFase::erro);
    EXPECT_NE(erroAtual().find(c.erro), std::string::npos) << erroAtual();
    EXPECT_LE(maior, static_cast<std::int64_t>(pacote.size()));
    EXPECT_FALSE(fs::exists(destino() + ".parcial"));
    EXPECT_FALSE(fs::exists(destino()));

    const int pedidos = host->pedidosDe(kPacoteNoHost);
    c.consertar();
    verificar();
    verificar();
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost), pedidos) << "the poll fetched it again";
    EXPECT_EQ(u.fase, UpdateFase::erro);
    EXPECT_NE(erroAtual().find(c.erro), std::string::npos) << erroAtual();

    verificar(true);
    EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost), pedidos + 1);
    EXPECT_EQ(lerArquivo(destino()), pacote);
  }
}

TEST_F(AtualizadorNoHost, TooLittleRoomIsToldBeforeAnyRequestAndNothingLandsOnDisk) {
  livre = 100 * 1048576;
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::erro);
  // Package and its copy (300 KiB each) and 128 MiB of margin.
  EXPECT_EQ(erroAtual(), "Pouco espaço para atualizar. Há 100.0 MB livres; libere pelo menos 28.6 MB e tente "
                         "novamente.");
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 0);
  ASSERT_FALSE(pastasMedidas.empty());
  EXPECT_EQ(pastasMedidas.front(), pastaDosPacotes());
  EXPECT_FALSE(fs::exists(destino() + ".parcial"));
  EXPECT_FALSE(fs::exists(destino()));
}

// A system package is installed from here with administrator rights: the
// folder is this user's alone, whatever state it was found in.
TEST_F(AtualizadorNoHost, TheKeptPackageLiesInAFolderOnlyItsOwnerCanWrite) {
  fs::create_directories(pastaDosPacotes());
  fs::permissions(pastaDosPacotes(), fs::perms::all);
  // Packages once kept beside the settings go with the first new download.
  gravar(pastaDoApp() + "/varnoque-zu-100.tar.gz", "antigo");
  gravar(pastaDoApp() + "/varnoque-zu-101.tar.gz.parcial", "antigo");
  verificar();
  ASSERT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_EQ(u.arquivoPronto, destino());
  EXPECT_EQ(u.sha256DoPronto, fakes::AtualizacoesNoServico::sha256(pacote));

  struct stat pasta {}, arquivo {};
  ASSERT_EQ(::lstat(pastaDosPacotes().c_str(), &pasta), 0);
  EXPECT_TRUE(S_ISDIR(pasta.st_mode));
  EXPECT_EQ(pasta.st_mode & 07777, 0700u);
  EXPECT_EQ(pasta.st_uid, ::geteuid());
  ASSERT_EQ(::lstat(destino().c_str(), &arquivo), 0);
  EXPECT_TRUE(S_ISREG(arquivo.st_mode));
  EXPECT_EQ(arquivo.st_mode & 077, 0u);
  EXPECT_EQ(arquivo.st_uid, ::geteuid());
  EXPECT_FALSE(fs::exists(pastaDoApp() + "/varnoque-zu-100.tar.gz"));
  EXPECT_FALSE(fs::exists(pastaDoApp() + "/varnoque-zu-101.tar.gz.parcial"));
}

TEST_F(AtualizadorNoHost, SomethingElseInPlaceOfThePackagesFolderIsRefusedUntouched) {
  const std::string outra = pastaDoApp() + "/outra";
  struct Caso {
    const char* nome;
    std::function<bool()> colocar; // false: cannot be made here
    const char* motivo;
  } casos[] = {
      {"a link to another folder", [&] { fs::create_directory_symlink(outra, pastaDosPacotes()); return true; },
       "não é uma pasta"},
      {"a file",
       [&] {
         gravar(pastaDosPacotes(), "x");
         return true;
       },
       "não é uma pasta"},
      {"someone else's folder",
       [&] {
         fs::create_directory(pastaDosPacotes());
         return ::geteuid() == 0 && ::chown(pastaDosPacotes().c_str(), 65534, 65534) == 0;
       },
       "a pasta é de outro usuário"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerar();
    fs::remove_all(pastaDosPacotes());
    fs::remove_all(outra);
    fs::create_directories(outra);
    fs::permissions(outra, fs::perms::all);
    if (!c.colocar()) continue;
    verificar();
    EXPECT_EQ(u.fase, UpdateFase::erro);
    EXPECT_NE(erroAtual().find("não dá para guardar a atualização em " + pastaDosPacotes() + ": " + c.motivo),
              std::string::npos)
        << erroAtual();
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 0);
    EXPECT_TRUE(fs::is_empty(outra));
    EXPECT_EQ(fs::status(outra).permissions(), fs::perms::all);
  }
  fs::remove_all(pastaDosPacotes());
}

// A build past 999 keeps its whole number: an older signed manifest is not
// taken for a newer one, and a build number that cannot be read refuses.
TEST_F(AtualizadorNoHost, BuildsPast999CompareWhole) {
  struct Caso {
    const char* build;
    std::int64_t publicada;
    UpdateFase fase;
    int pedidos;
    const char* erro;
  } casos[] = {
      {"1000", 999, UpdateFase::parado, 0, ""},  {"1000", 1000, UpdateFase::parado, 0, ""},
      {"1000", 1001, UpdateFase::pronto, 1, ""}, {"1001", 1000, UpdateFase::parado, 0, ""},
      {"2047", 48, UpdateFase::parado, 0, ""},   {"999", 1000, UpdateFase::pronto, 1, ""},
      {"abc", 1001, UpdateFase::erro, 0, "o número desta versão não é conhecido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.build) + " vs " + std::to_string(c.publicada));
    zerar();
    std::error_code ec;
    fs::remove(destino(c.publicada), ec);
    zerezi::registry::guardarVersao({"1.0.0", c.build});
    publicar(c.publicada);
    const int antes = host->pedidosDe(kPacoteNoHost);
    verificar();
    EXPECT_EQ(u.fase, c.fase) << erroAtual();
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost) - antes, c.pedidos);
    EXPECT_NE(erroAtual().find(c.erro), std::string::npos) << erroAtual();
    EXPECT_EQ(u.buildDisponivel.has_value(), c.fase == UpdateFase::pronto);
  }
}

TEST_F(AtualizadorNoHost, ASystemPackageWithoutItsPublishedDigestIsNotHandedOn) {
  u.arquivoPronto = pastaDosPacotes() + "/varnoque-zu-101.deb";
  u.comandoDeInstalacao = "sudo apt install ./velho.deb";
  u.fase = UpdateFase::instalando;
  base::rodar(u._abrirDebNoSistema(*u.arquivoPronto));
  EXPECT_EQ(u.fase, UpdateFase::erro);
  EXPECT_FALSE(u.comandoDeInstalacao);
  EXPECT_NE(erroAtual().find("não foi conferido"), std::string::npos) << erroAtual();
}

TEST_F(AtualizadorNoHost, ARedirectWithinTheHostIsFollowed) {
  host->publicarPacote("outro.tar.gz", pacote);
  host->redirecionarPara = host->base() + "outro.tar.gz";
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 1);
  EXPECT_EQ(host->pedidosDe("outro.tar.gz"), 1);
  EXPECT_EQ(lerArquivo(destino()), pacote);
}

TEST_F(AtualizadorNoHost, APartialFileResumesOnlyFromTheRangeTheServerConfirms) {
  using Faixa = fakes::AtualizacoesNoServico::Faixa;
  const std::string lixo(4096, 'x');
  struct Caso {
    const char* nome;
    Faixa faixa;
    std::string jaNoDisco;
    int pedidos;
    const char* faixaDoUltimo;
  } casos[] = {
      {"206 from our offset", Faixa::honra, pacote.substr(0, 4096), 1, "bytes=4096-"},
      {"200 to a ranged request", Faixa::ignora, lixo, 1, "bytes=4096-"},
      {"206 of another range", Faixa::outra, lixo, 2, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    zerar();
    std::error_code ec;
    fs::remove(destino(), ec);
    host->faixa = c.faixa;
    gravar(destino() + ".parcial", c.jaNoDisco);
    const int antes = host->pedidosDe(kPacoteNoHost);
    verificar();
    EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
    EXPECT_EQ(lerArquivo(destino()), pacote);
    EXPECT_EQ(host->pedidosDe(kPacoteNoHost) - antes, c.pedidos);
    EXPECT_EQ(host->pedidos().back().faixa, c.faixaDoUltimo);
  }
}

TEST_F(AtualizadorNoHost, AStalledDownloadFailsAndTheNextCheckResumesIt) {
  u.limiteDeParada = std::chrono::seconds(1);
  host->pararApos = 100 * 1024;
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::erro);
  EXPECT_EQ(host->paradas(), 1);
  EXPECT_EQ(lerArquivo(destino() + ".parcial"), pacote.substr(0, 100 * 1024));

  verificar();
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_EQ(host->pedidos().back().faixa, "bytes=102400-");
  EXPECT_EQ(lerArquivo(destino()), pacote);
  EXPECT_FALSE(fs::exists(destino() + ".parcial"));
}

TEST_F(AtualizadorNoHost, TheOverallDeadlineEndsADownloadThatKeepsTrickling) {
  host->pedaco = 1024;
  host->pararApos = 200 * 1024;
  u.limiteDeParada = std::chrono::seconds(30);
  u.prazoDoDownload = std::chrono::seconds(1);
  const auto inicio = std::chrono::steady_clock::now();
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::erro);
  EXPECT_NE(erroAtual().find("demorou demais"), std::string::npos) << erroAtual();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(20));
}

TEST_F(AtualizadorNoHost, ACompletePartialFileOrPackageIsVerifiedWithoutARequest) {
  gravar(destino() + ".parcial", pacote);
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 0);

  // Ready: an unforced check does nothing, a forced one reads the manifest
  // again and keeps the verified package.
  const auto pedidos = host->pedidos().size();
  verificar();
  EXPECT_EQ(host->pedidos().size(), pedidos);
  verificar(true);
  EXPECT_GT(host->pedidos().size(), pedidos);
  EXPECT_EQ(u.fase, UpdateFase::pronto);
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 0);

  // A package that no longer verifies is fetched again; older downloads go.
  gravar(destino(), "estragado");
  gravar(destino(99), "antigo");
  gravar(pastaDosPacotes() + "/varnoque-zu-98.deb", "outro tipo");
  u.fase = UpdateFase::parado;
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 1);
  EXPECT_FALSE(fs::exists(destino(99)));
  EXPECT_TRUE(fs::exists(pastaDosPacotes() + "/varnoque-zu-98.deb"));
}

TEST_F(AtualizadorNoHost, EachVersionIsAnnouncedOnceAndDismissalLastsUntilAnother) {
  auto avisos = [this] { return eventos("atualizacao_aviso_sistema").size(); };
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return avisos() == 1; }));
  EXPECT_EQ(store->versaoNovaAvisada(), 101);
  EXPECT_EQ(u.buildDisponivel, 101);

  u.dispensar();
  EXPECT_TRUE(u.dispensado);
  u.fase = UpdateFase::parado;
  verificar();
  EXPECT_TRUE(u.dispensado);

  publicar(102, {{"obrigatoria", true}});
  u.fase = UpdateFase::parado;
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return avisos() == 2; }));
  EXPECT_FALSE(u.dispensado);
  EXPECT_EQ(store->versaoNovaAvisada(), 102);
  // A mandatory update cannot be dismissed.
  u.dispensar();
  EXPECT_FALSE(u.dispensado);

  // An older version than the one announced is not announced again.
  publicar(101);
  u.fase = UpdateFase::parado;
  verificar();
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_EQ(avisos(), 2u);
  EXPECT_EQ(store->versaoNovaAvisada(), 102);
}

TEST_F(AtualizadorNoHost, TheNewVersionAndTheDownloadedPackageEachRaiseTheOneUpdateNotice) {
  teste::AvisosGravados gravados;
  ASSERT_TRUE(gravados.iniciar());
  auto titulos = [&] {
    std::vector<std::string> r;
    for (const auto& a : gravados.avisos)
      if (a.id == 4410) r.push_back(a.titulo + " | " + a.corpo);
    return r;
  };
  verificar();
  ASSERT_TRUE(teste::esperarAte([&] { return titulos().size() == 2; })) << titulos().size();
  teste::esvaziar();
  EXPECT_EQ(titulos(), (std::vector<std::string>{
                           "Chat Zerezi IA v101 chegou | Clique para atualizar.",
                           "Chat Zerezi IA v101 pronto para instalar | Atualização baixada. Clique para instalar."}));
  ASSERT_TRUE(teste::esperarAte([&] { return eventos("atualizacao_aviso_sistema").size() == 1; }));
  EXPECT_EQ(eventos("atualizacao_aviso_sistema")[0]["dados"]["mostrou"], true);

  // A package already on disk verifies again without a notice.
  u.fase = UpdateFase::parado;
  verificar(true);
  teste::esvaziar();
  EXPECT_EQ(titulos().size(), 2u);
  gravados.parar();
}

TEST_F(AtualizadorNoHost, WithoutAutomaticDownloadsTheUserDecides) {
  base::rodar(store->setAutoUpdate(false));
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::parado);
  EXPECT_TRUE(u.esperandoDecisao);
  EXPECT_EQ(host->pedidosDe(kPacoteNoHost), 0);

  verificar(true);
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_FALSE(u.esperandoDecisao);
  base::rodar(store->setAutoUpdate(true));

  publicar(101, {{"auto_update", false}});
  u.fase = UpdateFase::parado;
  verificar();
  EXPECT_TRUE(u.esperandoDecisao);
}

TEST_F(AtualizadorNoHost, AnUnfinishedSwapToTheAnnouncedVersionStopsTheUnforcedCheck) {
  gravar(pastaDoApp() + "/troca-tentada.txt", " 101\n");
  verificar();
  EXPECT_EQ(u.fase, UpdateFase::erro);
  EXPECT_TRUE(u.trocaNaoAplicada);
  EXPECT_NE(erroAtual().find("a atualização para v101 não terminou"), std::string::npos);
  EXPECT_FALSE(fs::exists(pastaDoApp() + "/troca-tentada.txt"));
  verificar(true);
  EXPECT_EQ(u.fase, UpdateFase::pronto) << erroAtual();
  EXPECT_FALSE(u.trocaNaoAplicada);
}

TEST_F(AtualizadorNoHost, InstallingWaitsForRunningWorkAndRefetchesAMissingPackage) {
  verificar();
  ASSERT_EQ(u.fase, UpdateFase::pronto);
  fs::remove(destino());
  bool trabalhando = true;
  u.temTrabalho = [&] { return trabalhando; };
  base::rodar(u.instalar());
  EXPECT_TRUE(u.aguardandoOcioso);
  EXPECT_EQ(u.fase, UpdateFase::pronto);
  trabalhando = false;
  // Within about a second of the work ending, the missing file is fetched again.
  ASSERT_TRUE(teste::esperarAte(
      [&] { return !u.aguardandoOcioso && u.fase == UpdateFase::pronto && host->pedidosDe(kPacoteNoHost) == 2; },
      std::chrono::milliseconds(5000)));
  EXPECT_EQ(lerArquivo(destino()), pacote);
}

TEST_F(AtualizadorNoHost, HistoryPagesComeFromBesideTheManifest) {
  host->publicarHistorico(2, R"({"pagina": 2, "total_paginas": 3, "versoes": [{"version_name": "1.0"}]})");
  host->publicarHistorico(3, "[1]");
  zerezi::HistoricoAtualizacoes h;
  const auto p = base::rodar(h.carregar(2));
  EXPECT_EQ(p.pagina, 2);
  EXPECT_EQ(p.totalPaginas, 3);
  ASSERT_EQ(p.versoes.size(), 1u);
  EXPECT_THROW(base::rodar(h.carregar(3)), std::runtime_error);
  try {
    base::rodar(h.carregar(9));
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "histórico respondeu 404");
  }
  h.fechar();
  EXPECT_THROW(base::rodar(h.carregar(2)), std::runtime_error);
}

} // namespace
