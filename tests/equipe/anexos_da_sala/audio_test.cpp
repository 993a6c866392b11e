// Voice notes recorded in a room page from a sound server the test starts
// (a silent sink's monitor as the microphone), read back by an independent
// reader, and the page's timers driven by the test's clock.
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "tests/equipe/sala_estado/apoio_sala_estado.hpp"
#include "textos/idioma.hpp"

namespace teste_audio_da_sala {

using namespace teste_sala_estado;
namespace fs = std::filesystem;

// A sound server of the test's own, in a runtime folder of its own, with a
// silent sink whose monitor is the default source; the process talks to it
// through PULSE_SERVER while it runs.
class ServidorDeSom {
public:
  ServidorDeSom() {
    gchar* p = g_dir_make_tmp("som-da-sala-XXXXXX", nullptr);
    pasta_ = p;
    g_free(p);
    soquete_ = pasta_ + "/nativo";
    std::ofstream(pasta_ + "/som.pa") << "load-module module-null-sink sink_name=silencio\n"
                                      << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                      << soquete_ << "\n"
                                      << "set-default-source silencio.monitor\n";
    const std::string config = pasta_ + "/som.pa";
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + pasta_, "HOME=" + pasta_,
                                    "PULSE_RUNTIME_PATH=" + pasta_ + "/pulse", "PATH=/usr/bin:/bin"};
    std::vector<std::string> args = {"pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1",
                                     "--disable-shm=yes", "--use-pid-file=no", "--log-target=file:" + pasta_ + "/log"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    GPid pid = 0;
    if (g_spawn_async(nullptr, argv.data(), envp.data(), static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH_FROM_ENVP | G_SPAWN_DO_NOT_REAP_CHILD),
                      nullptr, nullptr, &pid, nullptr))
      pid_ = pid;
    for (int i = 0; i < 200 && pid_ > 0 && !fs::exists(soquete_); ++i) g_usleep(25'000);
    g_setenv("PULSE_SERVER", ("unix:" + soquete_).c_str(), TRUE);
  }
  // Pink noise into the sink for `segundos`, so the monitor hears sound the
  // encoder cannot shrink below its rate.
  void tocarRuido(int segundos) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                     "anoisesrc=color=pink:sample_rate=48000:amplitude=0.5", "-t",
                                     std::to_string(segundos), "-f", "pulse", "-server", "unix:" + soquete_,
                                     "-device", "silencio", "ruido"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    if (g_spawn_async(nullptr, argv.data(), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                      &pid, nullptr))
      ruido_ = pid;
  }
  ~ServidorDeSom() {
    g_unsetenv("PULSE_SERVER");
    if (ruido_ > 0) {
      kill(ruido_, SIGTERM);
      int status = 0;
      waitpid(ruido_, &status, 0);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    std::error_code ec;
    fs::remove_all(pasta_, ec);
  }
  bool pronto() const { return pid_ > 0 && fs::exists(soquete_); }

private:
  std::string pasta_;
  std::string soquete_;
  pid_t pid_ = 0;
  pid_t ruido_ = 0;
};

struct Leitura {
  std::string codec, perfil;
  int taxa = 0, canais = 0;
  double bits = 0, duracao = 0;
};

// What ffprobe reads of the file's audio stream.
Leitura lerComFfprobe(const std::string& caminho) {
  const std::string comando = "ffprobe -v error -select_streams a:0 -show_entries "
                              "stream=codec_name,profile,sample_rate,channels,bit_rate:format=duration "
                              "-of default=noprint_wrappers=1 '" +
                              caminho + "'";
  Leitura r;
  FILE* f = popen(comando.c_str(), "r");
  if (!f) return r;
  char linha[512];
  while (fgets(linha, sizeof linha, f)) {
    std::string l(linha);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    const auto igual = l.find('=');
    if (igual == std::string::npos) continue;
    const std::string chave = l.substr(0, igual), valor = l.substr(igual + 1);
    if (chave == "codec_name") r.codec = valor;
    if (chave == "profile") r.perfil = valor;
    if (chave == "sample_rate") r.taxa = std::atoi(valor.c_str());
    if (chave == "channels") r.canais = std::atoi(valor.c_str());
    if (chave == "bit_rate") r.bits = std::atof(valor.c_str());
    if (chave == "duration") r.duracao = std::atof(valor.c_str());
  }
  pclose(f);
  return r;
}

class AudioDaSala : public BaseDaSala {
protected:
  void SetUp() override {
    BaseDaSala::SetUp();
    zerezi::fonteDaGravacao() = "pulsesrc";
  }
  void TearDown() override {
    pagina.reset();
    BaseDaSala::TearDown();
  }

  std::vector<fs::path> gravacoes() const {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(zerezi::pastaDasGravacoes())) r.push_back(e.path());
    return r;
  }
  std::vector<json> presencas() const { return corposEm("POST", "/sala/" + sala + "/presenca"); }
  std::vector<json> mensagensEnviadas() const { return corposEm("POST", "/sala/" + sala + "/mensagens"); }

  void audio(bool cancelar = false) { pagina->disparar(pagina->_audio(cancelar), "o áudio do teste"); }
  bool gravando() {
    return teste::esperarAte([&] { return pagina->_gravando && !pagina->_ocupadoComAudio; }, 10s);
  }
  bool parado() {
    return teste::esperarAte([&] { return !pagina->_gravando && !pagina->_ocupadoComAudio; }, 10s);
  }

  std::string salvar(const json& anexo) {
    gsize n = 0;
    guchar* b = g_base64_decode(anexo.value("base64", "").c_str(), &n);
    const std::string caminho = fs::temp_directory_path() / ("nota-lida-" + std::to_string(getpid()) + ".m4a");
    std::ofstream(caminho, std::ios::binary).write(reinterpret_cast<char*>(b), static_cast<std::streamsize>(n));
    g_free(b);
    return caminho;
  }
};

TEST_F(AudioDaSala, DezSegundosDoMicrofoneSaemComoAacLcDezesseisKhzMonoComOTexto) {
  ServidorDeSom som;
  ASSERT_TRUE(som.pronto());
  abrirPagina(false);
  pagina->_texto = "ouçam isto";
  som.tocarRuido(14);
  audio();
  ASSERT_TRUE(gravando()) << (avisos.empty() ? "" : avisos.front());
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_EQ(gravacoes().size(), 1u);
  const std::string arquivo = gravacoes()[0].filename();
  EXPECT_TRUE(arquivo.starts_with("equipe-audio-") && arquivo.ends_with(".m4a")) << arquivo;
  const auto passou =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  teste::girar(10000ms - passou);
  audio();
  ASSERT_TRUE(parado());
  ASSERT_TRUE(teste::esperarAte([&] { return mensagensEnviadas().size() == 1; }));
  const json corpo = mensagensEnviadas()[0];
  EXPECT_EQ(corpo.value("texto", ""), "ouçam isto");
  ASSERT_EQ(corpo["anexos"].size(), 1u);
  const json& nota = corpo["anexos"][0];
  EXPECT_EQ(nota.value("nome", ""), arquivo);
  EXPECT_EQ(nota.value("tipo", ""), "audio/mp4");
  EXPECT_TRUE(gravacoes().empty()) << "the recording outlived its note";

  const std::string lido = salvar(nota);
  const Leitura l = lerComFfprobe(lido);
  fs::remove(lido);
  EXPECT_EQ(l.codec, "aac");
  EXPECT_EQ(l.perfil, "LC");
  EXPECT_EQ(l.taxa, 16000);
  EXPECT_EQ(l.canais, 1);
  EXPECT_NEAR(l.bits, 48000, 8000);
  EXPECT_NEAR(l.duracao, 10.0, 0.3);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(AudioDaSala, AGravacaoSeAnunciaACadaTresSegundosEParaSozinhaAosCentoEVinte) {
  ServidorDeSom som;
  ASSERT_TRUE(som.pronto());
  abrirPagina(false);
  audio();
  ASSERT_TRUE(gravando());
  ASSERT_TRUE(teste::esperarAte([&] { return presencas().size() == 1; }));
  EXPECT_EQ(presencas()[0], (json{{"digitando", true}, {"estado", "gravando"}}));
  for (int i = 0; i < 3; ++i) relogio.avancar(3s);
  ASSERT_TRUE(teste::esperarAte([&] { return presencas().size() == 4; }));
  for (const auto& p : presencas()) EXPECT_EQ(p, (json{{"digitando", true}, {"estado", "gravando"}}));
  EXPECT_TRUE(mensagensEnviadas().empty());

  // A second short of the limit nothing stops; the limit itself sends it.
  relogio.avancar(110s);
  EXPECT_TRUE(pagina->_gravando);
  relogio.avancar(1s);
  ASSERT_TRUE(parado());
  ASSERT_TRUE(teste::esperarAte([&] { return mensagensEnviadas().size() == 1; }));
  EXPECT_EQ(mensagensEnviadas()[0]["anexos"][0].value("tipo", ""), "audio/mp4");
  ASSERT_TRUE(teste::esperarAte([&] { return presencas().back() == json{{"digitando", false}, {"estado", "gravando"}}; }));
  const std::size_t avisosDaPresenca = presencas().size();
  relogio.avancar(9s);
  EXPECT_EQ(presencas().size(), avisosDaPresenca) << "the recording's timers outlived it";
  EXPECT_TRUE(gravacoes().empty());
}

TEST_F(AudioDaSala, UmaGravacaoCanceladaNaoEnviaNadaENaoDeixaArquivo) {
  ServidorDeSom som;
  ASSERT_TRUE(som.pronto());
  abrirPagina(false);
  audio(true); // nothing recording: nothing to cancel, nothing started
  teste::esvaziar();
  EXPECT_FALSE(pagina->_gravando);
  audio();
  ASSERT_TRUE(gravando());
  teste::girar(500ms);
  audio(true);
  ASSERT_TRUE(parado());
  teste::esvaziar();
  EXPECT_TRUE(mensagensEnviadas().empty());
  EXPECT_TRUE(pagina->_anexos.empty());
  EXPECT_TRUE(gravacoes().empty());
}

TEST_F(AudioDaSala, AoFecharAPaginaAGravacaoEmCursoEApagada) {
  ServidorDeSom som;
  ASSERT_TRUE(som.pronto());
  abrirPagina(false);
  audio();
  ASSERT_TRUE(gravando());
  ASSERT_EQ(gravacoes().size(), 1u);
  pagina->fechar();
  EXPECT_TRUE(gravacoes().empty());
  EXPECT_TRUE(mensagensEnviadas().empty());
}

TEST_F(AudioDaSala, SemMicrofonePedeAPermissaoENaoDeixaNada) {
  // No server listens there: the source does not open.
  g_setenv("PULSE_SERVER", "unix:/nenhum/servidor/de/som", TRUE);
  abrirPagina(false);
  audio();
  ASSERT_TRUE(teste::esperarAte([&] { return !avisos.empty(); }, 10s));
  g_unsetenv("PULSE_SERVER");
  EXPECT_EQ(avisos, std::vector<std::string>{zerezi::t("Preciso da permissão de microfone.")});
  EXPECT_TRUE(parado());
  EXPECT_FALSE(pagina->_caminhoDoAudio);
  EXPECT_TRUE(gravacoes().empty());
  EXPECT_TRUE(presencas().empty());
}

} // namespace teste_audio_da_sala
