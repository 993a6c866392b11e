// How files reach the home folder. The folder holds every conversation in
// clear, so it is private to its owner and nothing is written through a name
// someone else could have planted.
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "core/casa_zerezi/casa_zerezi_privado.hpp"

namespace zerezi::casa {

const char* const kZereziMd = "# Instruções desta máquina\n"
                              "\n"
                              "O que estiver aqui vale para todas as suas conversas neste computador. Use para\n"
                              "o que não muda de projeto para projeto.\n"
                              "\n"
                              "Exemplos do que costuma valer a pena:\n"
                              "- como você quer que eu responda (curto, sem rodeio, em português);\n"
                              "- ferramentas que você usa sempre (gerenciador de pacote, editor);\n"
                              "- o que eu NUNCA devo fazer sem perguntar.\n"
                              "\n"
                              "Apague estas linhas e escreva as suas.\n";

const char* const kLeiaMe =
    "# Casa local do Zerezi\n"
    "\n"
    "Esta pasta é a cópia visível dos seus dados no computador.\n"
    "\n"
    "- `chats/`: cópias Markdown das conversas criadas ou abertas neste aparelho.\n"
    "- `biblioteca/`: mídia e documentos locais da Biblioteca.\n"
    "- `habilidades/`: retrato local das habilidades disponíveis/selecionadas.\n"
    "- `mcps/`: metadados locais dos MCPs. Tokens e senhas nunca são copiados aqui.\n"
    "- `configuracoes/`: configurações exportáveis e sem credenciais.\n"
    "- `memoria/`: memória local do Zerezi.\n"
    "- `logs/`: diagnóstico local.\n"
    "\n"
    "O aplicativo também usa um banco privado do sistema para garantir gravações\n"
    "atômicas e sincronização. Sair da conta não apaga esse banco: cada conta fica\n"
    "isolada e volta a aparecer quando o respectivo dono entra novamente. A nuvem é\n"
    "uma réplica para continuidade entre aparelhos; sem conta, o dado permanece\n"
    "somente neste aparelho.\n";

namespace {

[[noreturn]] void falhar(const std::string& oque, const std::string& caminho, int erro) {
  throw std::runtime_error(oque + " " + caminho + ": " + std::strerror(erro));
}

// A folder of the tree: made when missing, it must be a folder of this user,
// and group and others lose every right on it.
void pastaPrivada(const std::string& caminho) {
  struct stat st {};
  if (::stat(caminho.c_str(), &st) != 0) {
    if (errno != ENOENT) falhar("não li", caminho, errno);
    if (g_mkdir_with_parents(caminho.c_str(), 0700) != 0) falhar("não criei", caminho, errno);
    if (::stat(caminho.c_str(), &st) != 0) falhar("não li", caminho, errno);
  }
  if (!S_ISDIR(st.st_mode)) throw std::runtime_error(caminho + " não é uma pasta");
  if (st.st_uid != ::geteuid()) throw std::runtime_error(caminho + " pertence a outro usuário");
  if ((st.st_mode & 077) != 0 && ::chmod(caminho.c_str(), st.st_mode & 0700) != 0)
    falhar("não restringi", caminho, errno);
}

[[noreturn]] void desistir(int fd, const std::string& temporario, const char* oque, int erro) {
  ::close(fd);
  ::unlink(temporario.c_str());
  falhar(oque, temporario, erro);
}

void escreverTudo(const std::string& temporario, std::string_view texto) {
  const int fd = ::open(temporario.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) falhar("não criei", temporario, errno);
  std::size_t escrito = 0;
  while (escrito < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + escrito, texto.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      desistir(fd, temporario, "não gravei", errno);
    }
    escrito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) desistir(fd, temporario, "não descarreguei", errno);
  if (::close(fd) != 0) {
    const int erro = errno;
    ::unlink(temporario.c_str());
    falhar("não fechei", temporario, erro);
  }
}

} // namespace

std::string nomeTemporario(const std::string& destino) {
  return destino + "." + std::to_string(g_get_real_time()) + ".novo";
}

void gravarPorTroca(const std::string& destino, const std::string& temporario, std::string_view texto) {
  escreverTudo(temporario, texto);
  // The rename replaces the old file in one step: a crash before it leaves
  // the old copy whole, never none.
  if (::rename(temporario.c_str(), destino.c_str()) != 0) {
    const int erro = errno;
    ::unlink(temporario.c_str());
    falhar("não troquei", destino, erro);
  }
}

bool criarSeFaltar(const std::string& destino, const std::string& temporario, std::string_view texto) {
  struct stat st {};
  if (::lstat(destino.c_str(), &st) == 0) return false;
  if (errno != ENOENT) falhar("não li", destino, errno);
  escreverTudo(temporario, texto);
  // Put in place only if the name is still free: one made meanwhile (or a
  // link planted there) is left as it is.
  int erro = 0;
  if (::renameat2(AT_FDCWD, temporario.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0) return true;
  erro = errno;
  if (erro == EINVAL || erro == ENOSYS) {
    if (::link(temporario.c_str(), destino.c_str()) == 0) {
      ::unlink(temporario.c_str());
      return true;
    }
    erro = errno;
  }
  ::unlink(temporario.c_str());
  if (erro == EEXIST) return false;
  falhar("não criei", destino, erro);
}

void prepararAgora(const std::string& raiz) {
  // Two preparations at once would race for the same starter file.
  static std::mutex umaPorVez;
  std::lock_guard trava(umaPorVez);
  for (const char* sub : {"", "/chats", "/biblioteca", "/habilidades", "/mcps", "/configuracoes", "/memoria", "/logs"})
    pastaPrivada(raiz + sub);
  for (const auto& [nome, texto] : {std::pair{"/ZEREZI.md", kZereziMd}, std::pair{"/LEIA-ME.md", kLeiaMe}}) {
    const std::string destino = raiz + nome;
    criarSeFaltar(destino, nomeTemporario(destino), texto);
  }
}

} // namespace zerezi::casa
