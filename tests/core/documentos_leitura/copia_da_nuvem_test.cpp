// The local copy of a cloud file: written beside its place and renamed over
// it, so that what a reader or a crash finds there is the old copy or the
// whole new one.
#include <gtest/gtest.h>
#include <glib.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "core/documentos/documentos.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "tests/comum/arquivos.hpp"

namespace copia_da_nuvem_teste {

namespace fs = std::filesystem;
using zerezi::Documentos;

const std::string kId = "0123456789abcdef0123456789abcdef";

std::vector<std::uint8_t> bytesDe(const std::string& s) { return {s.begin(), s.end()}; }

// What happened to the names of one folder, in order.
class VigiaDaPasta {
public:
  struct Evento {
    std::uint32_t mascara;
    std::string nome;
  };
  explicit VigiaDaPasta(const std::string& pasta) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0)
      inotify_add_watch(fd_, pasta.c_str(),
                        IN_CREATE | IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
  }
  ~VigiaDaPasta() {
    if (fd_ >= 0) close(fd_);
  }
  VigiaDaPasta(const VigiaDaPasta&) = delete;
  VigiaDaPasta& operator=(const VigiaDaPasta&) = delete;
  bool pronta() const { return fd_ >= 0; }
  std::vector<Evento> ler() {
    std::vector<Evento> r;
    alignas(inotify_event) char b[8192];
    for (ssize_t n; (n = read(fd_, b, sizeof b)) > 0;) {
      for (char* p = b; p < b + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        r.push_back({e->mask, e->len ? std::string(e->name) : std::string()});
        p += sizeof(inotify_event) + e->len;
      }
    }
    return r;
  }

private:
  int fd_;
};

class CopiaDaNuvem : public ::testing::Test {
protected:
  void SetUp() override {
    const char* antes = g_getenv("HOME");
    casaAntes_ = antes ? std::optional<std::string>(antes) : std::nullopt;
    char* r = g_dir_make_tmp("copia-nuvem-XXXXXX", nullptr);
    ASSERT_NE(r, nullptr);
    raiz_ = r;
    g_free(r);
    g_setenv("HOME", raiz_.c_str(), TRUE);
    pasta_ = zerezi::biblioteca::pastaDasMidias("nuvem");
    alvo_ = pasta_ + "/" + kId + ".txt";
  }
  void TearDown() override {
    if (casaAntes_) g_setenv("HOME", casaAntes_->c_str(), TRUE);
    else g_unsetenv("HOME");
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }
  std::vector<std::string> nomesNaPasta() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta_)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

  std::optional<std::string> casaAntes_;
  std::string raiz_, pasta_, alvo_;
};

TEST_F(CopiaDaNuvem, TheCopyIsWrittenUnderATemporaryNameAndRenamedOverNeverInPlace) {
  struct Caso {
    const char* nome;
    std::optional<std::string> antes; // the copy already there
    std::string bytes;
    std::string depois;
  };
  const Caso casos[] = {
      {"a first copy", std::nullopt, "olá da nuvem", "olá da nuvem"},
      {"a copy of another size is replaced", "velho", "um conteúdo mais longo", "um conteúdo mais longo"},
      {"a copy of the same size stays untouched", "abc", "xyz", "abc"},
  };
  const std::string nome = kId + ".txt";
  const std::string ligacao = pasta_ + "/ligacao-ao-antigo";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove(alvo_);
    fs::remove(ligacao);
    if (c.antes) {
      teste::escreverArquivo(alvo_, *c.antes);
      // A second name of the old file: a write in place would change it too.
      fs::create_hard_link(alvo_, ligacao);
    }
    VigiaDaPasta vigia(pasta_);
    ASSERT_TRUE(vigia.pronta());
    EXPECT_EQ(base::rodar(Documentos::guardarDaNuvem(bytesDe(c.bytes), kId, "Nota.txt")), alvo_);
    // Taken before the test reads anything there itself.
    const auto eventos = vigia.ler();
    EXPECT_EQ(teste::lerArquivo(alvo_), c.depois);
    if (c.antes) {
      EXPECT_EQ(teste::lerArquivo(ligacao), *c.antes) << "the old file was written over";
    }

    std::string temporario;
    bool fechado = false, renomeado = false;
    for (const auto& e : eventos) {
      if (e.nome == nome) {
        EXPECT_FALSE(e.mascara & (IN_CREATE | IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE)) << "the copy itself was opened";
        renomeado = renomeado || (e.mascara & IN_MOVED_TO);
      } else if (e.nome.rfind(nome + ".", 0) == 0) {
        if (temporario.empty()) temporario = e.nome;
        EXPECT_EQ(e.nome, temporario) << "one temporary";
        if (e.mascara & IN_CLOSE_WRITE) fechado = true;
        if (e.mascara & IN_MOVED_FROM) {
          EXPECT_TRUE(fechado) << "renamed before it was closed";
        }
      }
    }
    const bool escreve = c.depois == c.bytes;
    EXPECT_EQ(renomeado, escreve);
    EXPECT_EQ(fechado, escreve);
    EXPECT_EQ(!temporario.empty(), escreve);
    // The project's atomic writer's name, whose write flushes the file and the folder.
    if (escreve) {
      EXPECT_EQ(temporario.rfind(nome + ".zerezi-", 0), 0u) << temporario;
      EXPECT_TRUE(temporario.ends_with(".tmp")) << temporario;
    }
    std::vector<std::string> esperados{nome};
    if (c.antes) esperados.push_back("ligacao-ao-antigo");
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(nomesNaPasta(), esperados) << "nothing left beside it";
  }
}

// A write cut off midway (here by a file-size limit) fails and leaves the
// old copy whole and no part of the new one anywhere.
TEST_F(CopiaDaNuvem, AWriteCutOffMidwayLeavesTheOldCopyAndNoPart) {
  teste::escreverArquivo(alvo_, "a cópia de antes");
  const std::vector<std::uint8_t> grande(256 * 1024, 'n');
  rlimit antes{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
  rlimit curto = antes;
  curto.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &curto), 0);
  bool falhou = false;
  try {
    base::rodar(Documentos::guardarDaNuvem(grande, kId, "Nota.txt"));
  } catch (const std::exception&) {
    falhou = true;
  }
  setrlimit(RLIMIT_FSIZE, &antes);
  std::signal(SIGXFSZ, sinalAntes);
  EXPECT_TRUE(falhou);
  EXPECT_EQ(teste::lerArquivo(alvo_), "a cópia de antes");
  EXPECT_EQ(nomesNaPasta(), std::vector<std::string>{kId + ".txt"});

  // Once the disk takes it, the same call writes the whole copy.
  EXPECT_EQ(base::rodar(Documentos::guardarDaNuvem(grande, kId, "Nota.txt")), alvo_);
  EXPECT_EQ(teste::lerArquivo(alvo_), std::string(grande.begin(), grande.end()));
}

} // namespace copia_da_nuvem_teste
