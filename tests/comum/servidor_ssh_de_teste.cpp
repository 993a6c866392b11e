#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/comum/portas.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <glib.h>

namespace teste {

namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

std::string rodarPrograma(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  int status = 0;
  GError* erro = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida, &erros, &status,
                    &erro)) {
    std::string e = erro->message;
    g_error_free(erro);
    throw std::runtime_error(args[0] + ": " + e);
  }
  std::string r = saida ? saida : "";
  std::string falha = erros ? erros : "";
  g_free(saida);
  g_free(erros);
  if (!g_spawn_check_wait_status(status, nullptr)) throw std::runtime_error(args[0] + " falhou: " + falha);
  return r;
}

// Every process below `pid`, children before their own children are lost.
std::vector<int> descendentes(int pid) {
  std::vector<std::pair<int, int>> pais;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      const int p = std::atoi(e->d_name);
      if (p <= 0) continue;
      std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
      std::string linha;
      if (!std::getline(f, linha)) continue;
      const auto fecha = linha.rfind(')');
      if (fecha == std::string::npos) continue;
      char estado = 0;
      int pai = 0;
      std::sscanf(linha.c_str() + fecha + 1, " %c %d", &estado, &pai);
      pais.emplace_back(p, pai);
    }
    closedir(d);
  }
  std::vector<int> r{pid};
  for (std::size_t i = 0; i < r.size(); ++i)
    for (const auto& [p, pai] : pais)
      if (pai == r[i]) r.push_back(p);
  r.erase(r.begin());
  return r;
}

std::string lerArquivo(const std::string& caminho) {
  std::ifstream f(caminho);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

} // namespace

std::optional<std::string> ServidorSshDeTeste::indisponivel() {
  if (!g_file_test(kSshd, G_FILE_TEST_IS_EXECUTABLE)) return std::string(kSshd) + " não está instalado";
  gchar* gerador = g_find_program_in_path("ssh-keygen");
  const bool temGerador = gerador != nullptr;
  g_free(gerador);
  if (!temGerador) return std::string("ssh-keygen não está instalado");
  return std::nullopt;
}

ServidorSshDeTeste::ServidorSshDeTeste() {
  char* p = g_dir_make_tmp("sshd-XXXXXX", nullptr);
  pasta_ = p;
  g_free(p);
  g_mkdir_with_parents(casa().c_str(), 0700);
  std::ofstream(pasta_ + "/autorizadas").flush();
  // The server's privilege separation wants this folder when run as root.
  if (geteuid() == 0) g_mkdir_with_parents("/run/sshd", 0755);
  gerarChaveDoServidor();
  porta_ = portaTcpLivre();
  escreverConfiguracao();
  iniciar();
}

ServidorSshDeTeste::~ServidorSshDeTeste() {
  parar();
  // A session that got its SIGTERM may still be writing into its home for a
  // moment; a destructor must not throw over it.
  for (int i = 0; i < 40; ++i) {
    try {
      rodarPrograma({"rm", "-rf", pasta_});
      return;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

std::string ServidorSshDeTeste::usuario() const { return g_get_user_name(); }

void ServidorSshDeTeste::gerarChaveDoServidor() {
  const std::string chave = pasta_ + "/chave_do_servidor";
  ::unlink(chave.c_str());
  ::unlink((chave + ".pub").c_str());
  rodarPrograma({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", chave});
}

std::string ServidorSshDeTeste::impressao() const {
  const auto linha =
      rodarPrograma({"ssh-keygen", "-l", "-E", "sha256", "-f", pasta_ + "/chave_do_servidor.pub"});
  std::istringstream s(linha);
  std::string bits, impressao;
  s >> bits >> impressao;
  return impressao;
}

void ServidorSshDeTeste::escreverConfiguracao() {
  std::ofstream c(pasta_ + "/sshd_config");
  c << "Port " << porta_ << "\n"
    << "ListenAddress 127.0.0.1\n"
    << "HostKey " << pasta_ << "/chave_do_servidor\n"
    << "AuthorizedKeysFile " << pasta_ << "/autorizadas\n"
    << "PidFile " << pasta_ << "/sshd.pid\n"
    << "UsePAM no\n"
    << "StrictModes no\n"
    << "PermitRootLogin yes\n"
    << "PasswordAuthentication yes\n"
    << "KbdInteractiveAuthentication no\n"
    << "PubkeyAuthentication yes\n"
    << "SetEnv";
  // sshd keeps only the first SetEnv line: every variable goes on it. A HOME
  // of the test's own takes the place of the sessions' folder.
  bool casaPropria = false;
  for (const auto& v : ambiente_) casaPropria = casaPropria || v.rfind("HOME=", 0) == 0;
  if (!casaPropria) c << " HOME=" << casa();
  for (const auto& v : ambiente_) c << " " << v;
  c << "\n"
    << "Subsystem sftp internal-sftp\n"
    << "LogLevel VERBOSE\n";
}

std::string ServidorSshDeTeste::novaChave(const std::string& tipo, const std::string& frase, bool pem) {
  const std::string caminho = pasta_ + "/cliente_" + std::to_string(++chaves_);
  std::vector<std::string> args{"ssh-keygen", "-q", "-t", tipo, "-N", frase, "-f", caminho};
  if (tipo == "rsa") args.insert(args.end(), {"-b", "2048"});
  if (pem) args.insert(args.end(), {"-m", "PEM"});
  rodarPrograma(args);
  std::ofstream(pasta_ + "/autorizadas", std::ios::app) << lerArquivo(caminho + ".pub");
  return caminho;
}

void ServidorSshDeTeste::iniciar() {
  if (pid_ > 0) return;
  const std::string log = pasta_ + "/sshd.log";
  std::vector<std::string> args{kSshd, "-D", "-f", pasta_ + "/sshd_config", "-E", log};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GError* erro = nullptr;
  GPid pid = 0;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &pid, &erro)) {
    std::string e = erro->message;
    g_error_free(erro);
    throw std::runtime_error("sshd: " + e);
  }
  pid_ = pid;
  for (int i = 0; i < 500; ++i) {
    if (portaAceita(porta_)) return;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("sshd terminou: " + lerArquivo(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  parar();
  throw std::runtime_error("sshd não abriu a porta: " + lerArquivo(log));
}

void ServidorSshDeTeste::parar() {
  if (pid_ <= 0) return;
  // The sessions leave the server's process group, so they go by name of kin.
  const auto filhos = descendentes(pid_);
  ::kill(pid_, SIGTERM);
  for (int p : filhos) ::kill(p, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  for (int i = 0; i < 200 && portaAceita(porta_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ServidorSshDeTeste::definirAmbiente(std::vector<std::string> pares) {
  ambiente_ = std::move(pares);
  parar();
  escreverConfiguracao();
  iniciar();
}

void ServidorSshDeTeste::reiniciar(bool novaChaveDoServidor) {
  parar();
  if (novaChaveDoServidor) gerarChaveDoServidor();
  iniciar();
}

} // namespace teste
