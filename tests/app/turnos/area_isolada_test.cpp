// The chat page's view of the isolated area a message's turn worked in:
// offered only while its folder is on this device, opened by its real path.
#include <gtest/gtest.h>
#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/estado/familias/area_de_trabalho.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

class AreaIsoladaNaConversa : public teste::TurnosTeste {};

TEST_F(AreaIsoladaNaConversa, TheAreaIsOfferedAndOpenedOnlyWhileItsFolderExists) {
  char* d = g_dir_make_tmp("area-isolada-XXXXXX", nullptr);
  const std::string pasta = d;
  g_free(d);
  zerezi::motorDeTurnos(*estado).areasIsoladas["m1"] = pasta + "/./";
  std::vector<std::vector<std::string>> lancados;
  bool comeca = true;
  const auto lancar = [&](const std::vector<std::string>& argv) {
    lancados.push_back(argv);
    return comeca;
  };
  EXPECT_TRUE(zerezi::temAreaIsoladaLocal(*estado, "m1"));
  EXPECT_TRUE(zerezi::abrirAreaIsoladaLocal(*estado, "m1", lancar));
  ASSERT_EQ(lancados.size(), 1u);
  EXPECT_EQ(lancados[0][0], "xdg-open") << "no shell between the folder and the file manager";
  EXPECT_EQ(std::filesystem::path(lancados[0][1]), std::filesystem::path(pasta + "/"));
  comeca = false;
  EXPECT_FALSE(zerezi::abrirAreaIsoladaLocal(*estado, "m1", lancar)) << "a start that failed is reported";

  std::filesystem::remove_all(pasta);
  lancados.clear();
  EXPECT_FALSE(zerezi::temAreaIsoladaLocal(*estado, "m1")) << "the entry outlived its folder";
  EXPECT_FALSE(zerezi::abrirAreaIsoladaLocal(*estado, "m1", lancar));
  EXPECT_FALSE(zerezi::temAreaIsoladaLocal(*estado, "outra"));
  EXPECT_FALSE(zerezi::abrirAreaIsoladaLocal(*estado, "outra", lancar));
  EXPECT_TRUE(lancados.empty());
}

} // namespace
