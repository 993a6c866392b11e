#pragma once
// Text and files shared into the application from outside, held until the
// chat page's composer takes them.
#include <functional>
#include <string>
#include <vector>

#include "data/registros/content_part.hpp"

namespace zerezi {

class Compartilhado {
public:
  using Receptor = std::function<void(std::string texto, std::vector<ContentPart> partes)>;

  static Compartilhado& instance();

  // Sets the receiver; parts already waiting go to it at once, with the
  // waiting text, the holder emptied first.
  void aoChegar(Receptor receptor);

  std::string texto;
  std::vector<ContentPart> partes;

private:
  Receptor receptor_;
};

} // namespace zerezi
