#include "tests/core/checkpoints/apoio_do_cofre.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/tarefa.hpp"

namespace teste_cofre {

using namespace zerezi;

Bytes bytesDe(const std::string& texto) { return Bytes(texto.begin(), texto.end()); }

std::string ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void escrever(const std::string& caminho, const std::string& bytes, std::optional<int> modo) {
  {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  if (modo) ::chmod(caminho.c_str(), static_cast<mode_t>(*modo));
}

int modoDe(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

std::string rodarComando(const std::string& comando, int* status) {
  std::string saida;
  FILE* p = ::popen(comando.c_str(), "r");
  if (!p) throw std::runtime_error("popen: " + comando);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) saida.append(buf, n);
  int s = ::pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return saida;
}

std::string git(const std::string& repo, const std::string& args) {
  int status = 0;
  std::string s = rodarComando("git -C '" + repo + "' " + args + " 2>&1", &status);
  if (status != 0) throw std::runtime_error("git " + args + ": " + s);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

namespace {
std::optional<int> modoSeExiste(const std::string& caminho) {
  int m = modoDe(caminho);
  return m < 0 ? std::nullopt : std::optional<int>(m);
}
} // namespace

void editarSemDepois(Checkpoints& cofre, std::optional<CheckpointDoTurno>& turno, const std::string& caminho,
                     const std::string& novo, const std::string& turnoId) {
  const bool existia = fs::is_regular_file(caminho);
  OpcoesDeGuarda opcoes;
  opcoes.modoAntesPosix = modoSeExiste(caminho);
  turno = base::rodar(cofre.guardarAntes(turno, existia ? bytesDe(ler(caminho)) : Bytes{}, caminho, existia, turnoId,
                                         opcoes));
  escrever(caminho, novo);
}

void editar(Checkpoints& cofre, std::optional<CheckpointDoTurno>& turno, const std::string& caminho,
            std::optional<std::string> novo, const std::string& turnoId, std::optional<int> modoNovo) {
  const bool existia = fs::is_regular_file(caminho);
  OpcoesDeGuarda opcoes;
  opcoes.modoAntesPosix = modoSeExiste(caminho);
  turno = base::rodar(cofre.guardarAntes(turno, existia ? bytesDe(ler(caminho)) : Bytes{}, caminho, existia, turnoId,
                                         opcoes));
  if (!novo) {
    fs::remove(caminho);
    cofre.guardarAusenciaDepois(*turno, caminho);
    return;
  }
  escrever(caminho, *novo, modoNovo);
  cofre.guardarDepois(*turno, caminho, bytesDe(*novo));
  for (auto& a : turno->arquivos)
    if (a.caminho == caminho && a.modoAntesPosix) a.modoDepoisPosix = modoDe(caminho);
}

std::string pastaTemporaria(const char* prefixo) {
  std::string modelo = (fs::temp_directory_path() / (std::string(prefixo) + "XXXXXX")).string();
  if (!::mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp");
  return fs::canonical(modelo).string();
}

} // namespace teste_cofre
