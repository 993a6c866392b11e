// The home folder keeps a Markdown copy of each conversation the state adds to.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "core/casa_zerezi/casa_zerezi.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace fs = std::filesystem;

namespace {

class ArquivoNoEnvio : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    if (const char* h = g_getenv("HOME")) antigo_ = h;
    casa_ = fs::path(raiz_) / "pessoa";
    fs::create_directories(casa_);
    g_setenv("HOME", casa_.c_str(), TRUE);
    zerezi::CasaZerezi::definirRaizParaTestes(std::nullopt); // this test reads HOME itself
  }
  void TearDown() override {
    TurnosTeste::TearDown();
    if (antigo_) g_setenv("HOME", antigo_->c_str(), TRUE);
    else g_unsetenv("HOME");
  }
  std::string copia(const std::string& id) const {
    std::ifstream in(casa_ / ".zerezi/chats" / (id + ".md"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path casa_;
  std::optional<std::string> antigo_;
};

TEST_F(ArquivoNoEnvio, ASentMessageAndItsAnswerReachTheCopy) {
  zerezi::boot::instalarArquivoDaCasa(*estado);
  auto c = abrir();
  provedor.responder("POST", "/v1/chat/completions", resposta({"Brasília", "."}));
  EXPECT_EQ(base::rodar(estado->send("Qual é a capital?", {})), zerezi::ResultadoEnvio::enviado);

  ASSERT_TRUE(teste::esperarAte([&] { return copia(c.id()).find("Brasília.") != std::string::npos; }))
      << copia(c.id());
  const std::string texto = copia(c.id());
  EXPECT_NE(texto.find("## Você\n\nQual é a capital?\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("## Zerezi\n\nBrasília.\n"), std::string::npos) << texto;

  // Once let go, nothing more is copied.
  zerezi::boot::soltarArquivoDaCasa(*estado);
  EXPECT_FALSE(zerezi::projetosRemotos(*estado).arquivarConversaNaCasa);
}

} // namespace
