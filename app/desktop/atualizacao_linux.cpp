#include "app/desktop/atualizacao_linux.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/desktop/updater.hpp"
#include "base/processo.hpp"
#include "base/texto.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

// Named, not anonymous: the folder is built as one unit.
namespace atualizacao_linux_detalhe {

// A failure worded for the person: what() is the message alone, without the
// library's decoration.
class FalhaDeArquivoDaAtualizacao : public fs::filesystem_error {
public:
  FalhaDeArquivoDaAtualizacao(std::string mensagem, const fs::path& caminho)
      : fs::filesystem_error(mensagem, caminho, std::make_error_code(std::errc::io_error)),
        mensagem_(std::move(mensagem)) {}
  const char* what() const noexcept override { return mensagem_.c_str(); }

private:
  std::string mensagem_;
};

constexpr std::string_view kScript = "pid=\"$1\"; exe=\"$2\"; antiga=\"$3\"\n"
                                     "i=0\n"
                                     "while kill -0 \"$pid\" 2>/dev/null && [ \"$i\" -lt 300 ]; do\n"
                                     "  sleep 0.2\n"
                                     "  i=$((i + 1))\n"
                                     "done\n"
                                     "case \"$antiga\" in\n"
                                     "  */.*-antiga-*) rm -rf -- \"$antiga\" ;;\n"
                                     "esac\n"
                                     "nohup \"$exe\" >/dev/null 2>&1 &\n";

fs::path normalizado(const std::string& caminho) {
  fs::path p(caminho);
  if (p.is_relative()) {
    std::error_code e;
    const fs::path absoluto = fs::absolute(p, e);
    if (!e) p = absoluto;
  }
  return p.lexically_normal();
}

// The folder of a normalised path; "/x/" (a trailing separator) counts as "/x".
fs::path pastaDe(const fs::path& p) {
  fs::path sem = p.has_filename() ? p : p.parent_path();
  return sem.parent_path();
}

[[noreturn]] void falharNoPacote(const std::string& mensagem, const std::string& arquivo) {
  throw FalhaDeArquivoDaAtualizacao(mensagem, arquivo);
}

// A member name of the archive that would land outside the folder it is
// extracted into.
bool membroDeFora(std::string_view nome) {
  if (nome.empty()) return false;
  if (nome.front() == '/') return true;
  std::size_t inicio = 0;
  while (inicio <= nome.size()) {
    const std::size_t fim = std::min(nome.find('/', inicio), nome.size());
    if (nome.substr(inicio, fim - inicio) == "..") return true;
    inicio = fim + 1;
  }
  return false;
}

bool dentroDe(const fs::path& raiz, const fs::path& caminho) {
  const fs::path relativo = caminho.lexically_relative(raiz);
  if (relativo.empty()) return false;
  const auto primeiro = *relativo.begin();
  return primeiro != "..";
}

// Every link extracted must lead to a place inside `nova`, followed through
// the links it passes on the way (a lexical check alone is fooled by a link
// to ".." inside another link's target).
void conferirLigacoes(const fs::path& nova, const std::string& arquivo) {
  const fs::path raiz = fs::canonical(nova);
  for (auto it = fs::recursive_directory_iterator(nova); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_symlink()) continue;
    const fs::path alvo = fs::read_symlink(it->path());
    std::error_code e;
    const fs::path final = fs::weakly_canonical(it->path(), e);
    if (alvo.is_absolute() || e || !dentroDe(raiz, final))
      falharNoPacote(t("a atualização traz um caminho fora da pasta dela: ") +
                         it->path().lexically_relative(nova).string(),
                     arquivo);
  }
}

} // namespace atualizacao_linux_detalhe

namespace troca_al = atualizacao_linux_detalhe;

std::string textoDaFalhaDeArquivo(const std::exception& e) {
  if (dynamic_cast<const troca_al::FalhaDeArquivoDaAtualizacao*>(&e)) return e.what();
  if (const auto* f = dynamic_cast<const fs::filesystem_error*>(&e)) {
    std::string texto = f->code().message();
    if (!f->path1().empty()) texto += ": " + f->path1().string();
    if (!f->path2().empty()) texto += " → " + f->path2().string();
    return texto;
  }
  return e.what();
}

CaminhosDaTrocaLinux caminhosDaTrocaLinux(const std::string& executavel, std::int64_t versao) {
  const fs::path atual = troca_al::pastaDe(troca_al::normalizado(executavel));
  const fs::path pai = atual.parent_path();
  const std::string nome = atual.filename().string();
  const std::string v = std::to_string(versao);
  return {
      .atual = atual.string(),
      .nova = (pai / ("." + nome + "-nova-" + v)).string(),
      .antiga = (pai / ("." + nome + "-antiga-" + v)).string(),
  };
}

base::Tarefa<std::string> extrairPacotePortatil(std::string nova, std::string nomeDoExecutavel, std::string arquivo) {
  if (fs::exists(fs::symlink_status(nova))) fs::remove_all(nova);
  fs::create_directories(nova);

  const auto semTar = [&](const base::ResultadoDeProcesso& r) {
    troca_al::falharNoPacote(t("não consegui descompactar a atualização: ") + base::aparar(r.erros), arquivo);
  };
  const auto rodar = [](std::vector<std::string> argumentos) -> base::Tarefa<base::ResultadoDeProcesso> {
    try {
      auto tar = base::executarProcesso(std::move(argumentos));
      co_return co_await std::move(tar);
    } catch (const std::runtime_error& e) {
      co_return base::ResultadoDeProcesso{.status = 127, .saida = {}, .erros = e.what()};
    }
  };

  // Names first: one escaped name a line, so a name cannot hide a line feed.
  auto lista = rodar({"tar", "--quoting-style=escape", "-tzf", arquivo});
  const base::ResultadoDeProcesso nomes = co_await std::move(lista);
  if (nomes.status != 0) semTar(nomes);
  std::string_view resto = nomes.saida;
  while (!resto.empty()) {
    const std::size_t fim = std::min(resto.find('\n'), resto.size());
    const std::string_view nome = resto.substr(0, fim);
    resto.remove_prefix(std::min(fim + 1, resto.size()));
    if (troca_al::membroDeFora(nome))
      troca_al::falharNoPacote(t("a atualização traz um caminho fora da pasta dela: ") + std::string(nome), arquivo);
  }

  auto extracao = rodar({"tar", "-xzf", arquivo, "-C", nova, "--no-same-owner", "--no-overwrite-dir"});
  const base::ResultadoDeProcesso extraido = co_await std::move(extracao);
  if (extraido.status != 0) semTar(extraido);
  troca_al::conferirLigacoes(nova, arquivo);

  const auto temOPrograma = [&](const fs::path& pasta) {
    std::error_code e;
    return fs::is_regular_file(pasta / nomeDoExecutavel, e);
  };
  if (temOPrograma(nova)) co_return nova;
  for (const auto& item : fs::directory_iterator(nova)) {
    if (item.is_symlink() || !item.is_directory()) continue;
    if (temOPrograma(item.path())) co_return item.path().string();
  }
  troca_al::falharNoPacote(
      preencher(t("o pacote baixado não tem o programa {nome} dentro"), {{"nome", nomeDoExecutavel}}), arquivo);
}

void trocarPastasLinux(const std::string& antiga, const std::string& atual, const std::string& nova) {
  if (fs::exists(fs::symlink_status(antiga))) fs::remove_all(antiga);
  fs::rename(atual, antiga);
  try {
    fs::rename(nova, atual);
  } catch (const fs::filesystem_error&) {
    fs::rename(antiga, atual);
    throw;
  }
}

std::string_view scriptDoRelancamentoLinux() { return troca_al::kScript; }

std::vector<std::string> argumentosDoRelancamentoLinux(const std::string& executavel, const std::string& antiga,
                                                       std::int64_t pid) {
  return {"-c", std::string(troca_al::kScript), "zerezi-atualizar", std::to_string(pid), executavel, antiga};
}

std::string comandoInstalarDeb(const std::string& caminho, const std::string& sha256) {
  const fs::path p(caminho);
  const std::string nome = p.filename().string();
  // sha256sum's own escape for a name with a backslash or a line feed.
  std::string linha = sha256 + "  ";
  if (nome.find_first_of("\\\n") != std::string::npos) {
    linha = "\\" + linha;
    for (char c : nome) linha += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : std::string(1, c);
  } else {
    linha += nome;
  }
  const std::string pasta = p.has_parent_path() ? p.parent_path().string() : std::string(".");
  return "cd " + aspasDeShell(pasta) + " && printf '%s\\n' " + aspasDeShell(linha) +
         " | sha256sum -c - && sudo apt install " + aspasDeShell("./" + nome);
}

ModoInstalacaoLinux detectarModoInstalacaoLinux(const std::string& executavel) {
  const fs::path pasta = troca_al::pastaDe(troca_al::normalizado(executavel));
  std::string comBarra = pasta.string();
  if (comBarra.empty() || comBarra.back() != '/') comBarra += '/';
  if (comBarra.starts_with("/opt/") || comBarra.starts_with("/usr/")) return ModoInstalacaoLinux::pacoteDeb;
  const fs::path pai = pasta.parent_path();
  if (pai == pasta) return ModoInstalacaoLinux::pacoteDeb;
  if (podeEscreverNaPasta(pasta.string()) && podeEscreverNaPasta(pai.string())) return ModoInstalacaoLinux::portatil;
  return ModoInstalacaoLinux::pacoteDeb;
}

bool podeEscreverNaPasta(const std::string& pasta) {
  const std::string sonda =
      (fs::path(pasta) / (".zerezi-escrita-" + std::to_string(::getpid()) + "-" + std::to_string(g_get_real_time())))
          .string();
  const int fd = ::open(sonda.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return ::unlink(sonda.c_str()) == 0;
}

std::string executavelEmExecucao() {
  std::error_code e;
  const fs::path p = fs::read_symlink("/proc/self/exe", e);
  return e ? std::string() : p.string();
}

} // namespace zerezi
