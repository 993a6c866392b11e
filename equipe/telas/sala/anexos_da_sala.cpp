// Files waiting to go out with the room's next message: read once, limited
// to six of at most 4 MiB each, and added only while the page, its access
// and the account are still the ones that asked.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <cerrno>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/estado_da_sala.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace anexos_da_sala_detalhe {

// What the worker found: the contents in Base64, or that the file is too big.
struct Leitura {
  std::string base64;
  bool grande = false;
};

[[noreturn]] void naoLeu() { throw LlmException(t("Não consegui ler este arquivo.")); }

// The declared length; throws when the file cannot be asked.
std::uint64_t tamanhoDe(const std::string& caminho) {
  struct stat st {};
  if (stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) naoLeu();
  return static_cast<std::uint64_t>(st.st_size);
}

// Reads one byte past the limit at most, so a file that grew since its
// length was asked is caught without holding more than the limit.
Leitura ler(const std::string& caminho) {
  const int fd = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) naoLeu();
  std::string bytes;
  bytes.resize(kMaiorAnexoDaSala + 1);
  std::size_t lidos = 0;
  while (lidos < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + lidos, bytes.size() - lidos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      naoLeu();
    }
    if (n == 0) break;
    lidos += static_cast<std::size_t>(n);
  }
  close(fd);
  if (lidos > kMaiorAnexoDaSala) return {.grande = true};
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), lidos);
  Leitura r{.base64 = b64 ? b64 : ""};
  g_free(b64);
  return r;
}

} // namespace anexos_da_sala_detalhe

namespace adsd = anexos_da_sala_detalhe;

base::Tarefa<void> EstadoDaSala::_adicionarArquivo(std::string caminho, std::function<bool()> aindaValido) {
  const Guarda g = guarda();
  auto valido = [this, g, aindaValido] {
    // The page may be gone: its flag is read before anything of it.
    return valida(g) && !_semAcesso && (!aindaValido || aindaValido());
  };
  if (!valido()) co_return;
  const std::string grande = t("Anexo grande demais (até 4 MB).");
  const std::string cheio = t("Máximo de 6 anexos em espera.");
  if (_anexos.size() >= kAnexosEmEspera) {
    avisar(cheio);
    co_return;
  }
  try {
    auto medir = base::emTrabalhador([caminho] { return adsd::tamanhoDe(caminho); });
    const std::uint64_t tamanho = co_await std::move(medir);
    if (!valido()) co_return;
    if (tamanho > kMaiorAnexoDaSala) {
      avisar(grande);
      co_return;
    }
    auto lendo = base::emTrabalhador([caminho] { return adsd::ler(caminho); });
    adsd::Leitura lido = co_await std::move(lendo);
    if (!valido()) co_return;
    if (lido.grande) {
      avisar(grande);
      co_return;
    }
    // Another addition may have filled the list while this one read.
    if (_anexos.size() >= kAnexosEmEspera) {
      avisar(cheio);
      co_return;
    }
    const std::string nome = nomeDoAnexoDaSala(caminho);
    _anexos.push_back({{"nome", nome}, {"tipo", tipoDoAnexoDaSala(nome)}, {"base64", std::move(lido.base64)}});
    mudar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (valido()) avisar(textoDoErroDaEquipe(std::current_exception()));
  }
}

} // namespace zerezi
