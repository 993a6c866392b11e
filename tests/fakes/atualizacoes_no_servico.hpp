#pragma once

namespace fakes {} // namespace fakes
